/*
 * Keeps one process-wide program name, "program" until SetProgramName replaces it, and puts it
 * before fatal messages.
 */
#include "framework/Errors.h"

namespace fw {
namespace {

std::string& Name() {
    static std::string name = "program";
    return name;
}

}  // namespace

const std::string& ProgramName() {
    return Name();
}

void SetProgramName(const std::string& name) {
    Name() = name;
}

std::string FatalLine(const std::string& what) {
    return Name() + ": " + what;
}

}  // namespace fw
