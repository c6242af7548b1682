/*
 * Turns the environment's display variables into an ordered list of servers to try, and words the
 * failure when there is none. PlanDisplayServers works only from the settings passed to it, so
 * DisplaySettingsOfEnvironment is the one place here that reads the environment. JoinReasons
 * serves the later step, merging the messages of servers that failed to open.
 */
#include "platforms/linux/DisplayChoice.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

namespace fw {

namespace {

struct DriverName {
    std::string_view name;
    DisplayServer server;
};

// SDL's names of the video drivers the game serves.
constexpr DriverName kDrivers[] = {
    {"wayland", DisplayServer::Wayland},
    {"x11", DisplayServer::X11},
};

bool SameIgnoringCase(std::string_view a, std::string_view b) {
    // The sizes are compared first because std::equal reads as many characters of b as a has.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

// A server already listed keeps its earlier place: "x11,wayland,x11" gives X11, then Wayland.
void AddOnce(std::vector<DisplayServer>& servers, DisplayServer server) {
    if (std::find(servers.begin(), servers.end(), server) == servers.end()) {
        servers.push_back(server);
    }
}

// An array, not a pointer, so that sizeof in JoinReasons yields its length plus the terminator.
const char kCannotOpen[] = "cannot open a window: ";

bool Set(const char* name) {
    const char* value = std::getenv(name);
    return value && *value;
}

}  // namespace

DisplaySettings DisplaySettingsOfEnvironment() {
    DisplaySettings settings;
    // The view points into the environment's own storage, so it must be used before that variable
    // changes.
    if (const char* driver = std::getenv("SDL_VIDEODRIVER")) settings.videoDriver = driver;
    settings.waylandNamed = Set("WAYLAND_DISPLAY") || Set("WAYLAND_SOCKET");
    settings.x11Named = Set("DISPLAY");
    return settings;
}

DisplayPlan PlanDisplayServers(const DisplaySettings& settings) {
    DisplayPlan plan;
    const bool chosen = settings.videoDriver && !settings.videoDriver->empty();
    if (chosen) {
        std::string_view rest = *settings.videoDriver;
        for (;;) {
            const std::size_t comma = rest.find(',');
            const std::string_view entry = rest.substr(0, comma);
            for (const DriverName& d : kDrivers) {
                if (SameIgnoringCase(entry, d.name)) AddOnce(plan.servers, d.server);
            }
            // Must come before remove_prefix: npos + 1 wraps to 0, and the loop would never end.
            if (comma == std::string_view::npos) break;
            rest.remove_prefix(comma + 1);
        }
        // A value with no usable name fails here, even where DISPLAY or WAYLAND_DISPLAY is set.
        if (plan.servers.empty()) {
            plan.error = std::string(kCannotOpen) +
                         "SDL_VIDEODRIVER=" + std::string(*settings.videoDriver) +
                         " names no display server the game can use (wayland or x11)";
            return plan;
        }
    }
    if (settings.waylandNamed) AddOnce(plan.servers, DisplayServer::Wayland);
    if (settings.x11Named) AddOnce(plan.servers, DisplayServer::X11);
    if (plan.servers.empty()) {
        plan.error =
            std::string(kCannotOpen) + "no display (neither DISPLAY nor WAYLAND_DISPLAY is set)";
    }
    return plan;
}

std::string JoinReasons(const std::vector<std::string>& reasons) {
    if (reasons.size() == 1) return reasons.front();
    std::string line;
    for (const std::string& r : reasons) {
        // Only a leading prefix is cut; a reason without it is joined whole.
        const std::string_view reason =
            r.rfind(kCannotOpen, 0) == 0 ? std::string_view(r).substr(sizeof kCannotOpen - 1) : r;
        line += line.empty() ? std::string(kCannotOpen) : "; ";
        line += reason;
    }
    return line;
}

}  // namespace fw
