#include <iostream>

#include "framework/Application.h"
#include "framework/Errors.h"
#include "framework/Platform.h"
#include "platforms/win32/Win32Backend.h"
#include "platforms/win32/Win32Text.h"
// After our own headers: <windows.h> defines macros (RGB, GetRValue) that our names share.
#include <windows.h>

namespace fw {

std::unique_ptr<Backend> MakePlatformBackend(const std::string&) {
    return std::make_unique<Win32Backend>();
}

int RunMessageLoop(std::unique_ptr<Application> app) {
    return app->Run();
}

// A windowed program has no console: the line goes to stderr and into a message box.
void ReportFatal(const std::string& line) {
    const std::string text = FatalLine(line);
    std::cerr << text << '\n';
    MessageBoxW(nullptr, WideFromUtf8(text).c_str(), WideFromUtf8(ProgramName()).c_str(),
                MB_OK | MB_ICONERROR);
}

// Pages are mapped as they are first touched.
void PrepareFreshMemory(void*, std::size_t) {}

}  // namespace fw
