#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>

#include <iostream>

#include "framework/Application.h"
#include "framework/Errors.h"
#include "framework/Platform.h"
#include "platforms/linux/DisplayChoice.h"
#include "platforms/linux/SdlBackend.h"
#include "platforms/linux/WaylandWindow.h"

namespace fw {

// Under Wayland the window is the game's own (WaylandWindow); on X11 it is SDL's. Which comes
// first, and what SDL_VIDEODRIVER does, is PlanDisplayServers's; a server that cannot be reached
// leaves the game on the next.
std::unique_ptr<Backend> MakePlatformBackend(const std::string& programName) {
    return OpenFirstReachable(PlanDisplayServers(DisplaySettingsOfEnvironment()),
                              [&](DisplayServer server) -> std::unique_ptr<Backend> {
                                  if (server == DisplayServer::Wayland) {
                                      return std::make_unique<WaylandWindow>(programName);
                                  }
                                  return std::make_unique<SdlBackend>(programName);
                              });
}

int RunMessageLoop(std::unique_ptr<Application> app) {
    return app->Run();
}

void ReportFatal(const std::string& line) {
    std::cerr << FatalLine(line) << '\n';
}

// The whole pages inside the range, written in by the kernel at once (Linux 5.14 and later;
// older kernels refuse the advice and the pages fault in one by one as before). Below a few
// pages the call would cost more than the faults it saves.
void PrepareFreshMemory(void* start, std::size_t bytes) {
#ifdef MADV_POPULATE_WRITE
    static const std::uintptr_t page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
    const auto from = (reinterpret_cast<std::uintptr_t>(start) + page - 1) & ~(page - 1);
    const auto to = (reinterpret_cast<std::uintptr_t>(start) + bytes) & ~(page - 1);
    if (to < from + 16 * page) return;
    madvise(reinterpret_cast<void*>(from), to - from, MADV_POPULATE_WRITE);
#else
    (void)start;
    (void)bytes;
#endif
}

}  // namespace fw
