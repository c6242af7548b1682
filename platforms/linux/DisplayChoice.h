#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "framework/Errors.h"

namespace fw {

// The display servers the game can show its window on: Wayland through its own window
// (WaylandWindow), X11 through SDL (SdlBackend).
enum class DisplayServer { Wayland, X11 };

// What the environment says about the display servers.
struct DisplaySettings {
    // SDL_VIDEODRIVER as set (nullopt when unset).
    std::optional<std::string_view> videoDriver;
    bool waylandNamed = false;  // WAYLAND_DISPLAY or WAYLAND_SOCKET is set
    bool x11Named = false;      // DISPLAY is set
};

// The settings of this process's environment.
DisplaySettings DisplaySettingsOfEnvironment();

// The servers to try, in order, or the line that says why there is none.
struct DisplayPlan {
    std::vector<DisplayServer> servers;
    std::string error;
};

// SDL_VIDEODRIVER is read as SDL reads it: a comma-separated list of driver names, each matched
// whole and without regard to case, tried in order; an empty value is no value. Names other
// than `wayland` and `x11` are passed over. The servers it names come first, then the other one
// where the environment names it, so that a server that cannot be reached leaves the game on
// the other. Without a value, Wayland comes first where a compositor is named: the game's own
// window follows the output's scale, where X11 through Xwayland has only Xft.dpi.
DisplayPlan PlanDisplayServers(const DisplaySettings& settings);

// "cannot open a window: A; B" of the lines "cannot open a window: A" and "... B".
std::string JoinReasons(const std::vector<std::string>& reasons);

// Opens the servers of `plan` in turn with `open` until one opens; `open` throws FatalError for a
// server it cannot reach. When none opens, throws one FatalError that says why for each.
template <class Open>
auto OpenFirstReachable(const DisplayPlan& plan, Open open) -> decltype(open(DisplayServer{})) {
    if (plan.servers.empty()) throw FatalError(plan.error);
    std::vector<std::string> reasons;
    for (const DisplayServer server : plan.servers) {
        try {
            return open(server);
        } catch (const FatalError& e) {
            reasons.emplace_back(e.what());
        }
    }
    throw FatalError(JoinReasons(reasons));
}

}  // namespace fw
