#pragma once
#include <stdexcept>
#include <string>

namespace fw {

// A condition the user can meet (no display, no usable font) that ends the program with
// one clear line on stderr and exit code 1.
class FatalError : public std::runtime_error {
  public:
    explicit FatalError(const std::string& what) : std::runtime_error(what) {}
};

// The name that begins the program's own error lines ("<name>: what went wrong").
const std::string& ProgramName();
void SetProgramName(const std::string& name);

// The line that tells the user of a fatal error: "<program>: <what>". Every platform's report
// of a fatal error writes this line, so a user and a test meet one format.
std::string FatalLine(const std::string& what);

}  // namespace fw
