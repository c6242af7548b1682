// The platform hooks of Windows.
#include <iostream>

#include "framework/Application.h"
#include "framework/Errors.h"
#include "framework/Platform.h"
#include "framework/Win32Backend.h"
#include "framework/Win32Text.h"
// After our own headers: <windows.h> defines macros (RGB, GetRValue) that our names share.
#include <windows.h>

namespace fw {

std::unique_ptr<Backend> PlatformBackend() {
    return std::make_unique<Win32Backend>();
}

int RunMessageLoop(std::unique_ptr<Application> app) {
    return app->Run();
}

// On stderr, and, as a windowed program has no console, in a message box as well.
void ReportFatal(const std::string& line) {
    const std::string text = ProgramName() + ": " + line;
    std::cerr << text << '\n';
    MessageBoxW(nullptr, WideFromUtf8(text).c_str(), WideFromUtf8(ProgramName()).c_str(),
                MB_OK | MB_ICONERROR);
}

}  // namespace fw
