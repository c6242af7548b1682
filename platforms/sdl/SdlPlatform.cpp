#include <iostream>

#include "framework/Application.h"
#include "framework/Errors.h"
#include "framework/Platform.h"
#include "platforms/sdl/SdlBackend.h"

namespace fw {

std::unique_ptr<Backend> MakePlatformBackend(const std::string& programName) {
    return std::make_unique<SdlBackend>(programName);
}

int RunMessageLoop(std::unique_ptr<Application> app) {
    return app->Run();
}

void ReportFatal(const std::string& line) {
    std::cerr << FatalLine(line) << '\n';
}

}  // namespace fw
