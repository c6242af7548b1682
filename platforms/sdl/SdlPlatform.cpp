#include <SDL.h>

#include <iostream>

#include "framework/Application.h"
#include "framework/Errors.h"
#include "framework/Platform.h"
#include "platforms/sdl/SdlBackend.h"
#include "platforms/sdl/WaylandWindow.h"

namespace fw {

namespace {

bool Set(const char* name) {
    const char* value = SDL_getenv(name);
    return value && *value;
}

}  // namespace

// Under Wayland the window is the game's own (WaylandWindow); on X11 it is SDL's. Where both
// display servers are named, X11 is taken, as SDL takes it: a desktop that offers both runs X
// programs with its own decorations, which a Wayland window may lack. SDL_VIDEODRIVER chooses.
std::unique_ptr<Backend> MakePlatformBackend(const std::string& programName) {
    if (Set("SDL_VIDEODRIVER")) {
        if (SDL_strcmp(SDL_getenv("SDL_VIDEODRIVER"), "wayland") == 0) {
            return std::make_unique<WaylandWindow>(programName);
        }
        return std::make_unique<SdlBackend>(programName);
    }
    if (Set("WAYLAND_DISPLAY") && !Set("DISPLAY")) {
        return std::make_unique<WaylandWindow>(programName);
    }
    return std::make_unique<SdlBackend>(programName);
}

int RunMessageLoop(std::unique_ptr<Application> app) {
    return app->Run();
}

void ReportFatal(const std::string& line) {
    std::cerr << FatalLine(line) << '\n';
}

}  // namespace fw
