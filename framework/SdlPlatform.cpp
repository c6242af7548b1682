// The platform hooks of the Linux desktop.
#include <iostream>

#include "framework/Application.h"
#include "framework/Errors.h"
#include "framework/Platform.h"
#include "framework/SdlBackend.h"

namespace fw {

std::unique_ptr<Backend> PlatformBackend() {
    return std::make_unique<SdlBackend>(ProgramName());
}

// The parameter owns the application, so it is destroyed once Run has ended and its exit code has
// been taken.
int RunMessageLoop(std::unique_ptr<Application> app) {
    return app->Run();
}

void ReportFatal(const std::string& line) {
    std::cerr << ProgramName() << ": " << line << '\n';
}

}  // namespace fw
