#pragma once
#include <optional>

struct SDL_Window;

namespace fw {

// The keyboard's auto-repeat delay and interval the Wayland compositor gives its clients (the
// seat's repeat info), or nothing when it asks for no repeats or tells nothing.
struct WaylandRepeatInfo {
    int delayMs = 0;
    int intervalMs = 0;
};
std::optional<WaylandRepeatInfo> WaylandReadRepeatInfo(SDL_Window* window);

}  // namespace fw
