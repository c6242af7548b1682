#include <iostream>
#include <memory>
#include <string>

#include "framework/Application.h"
#include "framework/Errors.h"
#include "ui/Unit1.h"

#ifdef _WIN32
#include "framework/Win32Backend.h"
#include "framework/Win32Text.h"
// After our own headers: <windows.h> defines macros (RGB, GetRValue) that our names share.
#include <windows.h>
#else
#include "framework/SdlBackend.h"
#endif

namespace {

std::unique_ptr<fw::Backend> PlatformBackend() {
#ifdef _WIN32
    return std::make_unique<fw::Win32Backend>();
#else
    return std::make_unique<fw::SdlBackend>("blockfall");
#endif
}

// One line of our own: on stderr, and on Windows, where a windowed program has no console, in
// a message box as well.
void ReportFatal(const std::string& line) {
    const std::string text = fw::ProgramName() + ": " + line;
    std::cerr << text << '\n';
#ifdef _WIN32
    MessageBoxW(nullptr, fw::WideFromUtf8(text).c_str(), L"blockfall", MB_OK | MB_ICONERROR);
#endif
}

}  // namespace

int main() {
    fw::SetProgramName("blockfall");
    try {
        fw::SteadyClock clock;
        fw::Application app(PlatformBackend(), clock);
        app.Initialize();
        app.CreateForm(Form1);
        return app.Run();
    } catch (const fw::FatalError& e) {
        ReportFatal(e.what());
        return 1;
    }
}
