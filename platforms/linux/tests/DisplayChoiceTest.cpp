#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platforms/linux/DisplayChoice.h"

namespace {

using fw::DisplayServer;

constexpr DisplayServer W = DisplayServer::Wayland;
constexpr DisplayServer X = DisplayServer::X11;

std::string NameOf(DisplayServer s) {
    return s == W ? "wayland" : "x11";
}

struct Case {
    std::optional<std::string> videoDriver;
    bool waylandNamed;
    bool x11Named;
    std::set<DisplayServer> reachable;
    // The server the game ends on, or the line it reports.
    std::optional<DisplayServer> chosen;
    std::string error = {};
};

// What the game ends on for each setting of the environment and each set of servers that
// answer: SDL_VIDEODRIVER as SDL reads it, native Wayland first, the other server where the
// first cannot be reached.
const Case kCases[] = {
    // Nothing chosen: Wayland where a compositor is named, as GNOME and Plasma name both.
    {std::nullopt, true, true, {W, X}, W},
    {std::nullopt, true, false, {W}, W},
    {std::nullopt, false, true, {X}, X},
    {std::nullopt, true, true, {X}, X},
    {std::nullopt, true, true, {W}, W},
    {"", true, true, {W, X}, W},
    // A list, in order, in any case.
    {"x11", true, true, {W, X}, X},
    {"X11", true, true, {W, X}, X},
    {"wayland", false, true, {W, X}, W},
    {"Wayland", true, true, {W, X}, W},
    {"WAYLAND", true, true, {W, X}, W},
    {"wayland,x11", true, true, {W, X}, W},
    {"x11,wayland", true, true, {W, X}, X},
    {"wayland,x11", true, true, {X}, X},
    {"x11,wayland", true, true, {W}, W},
    // Names the game does not serve are passed over; a part of a name is no name.
    {"kmsdrm,x11", true, true, {W, X}, X},
    {"offscreen,Wayland", true, true, {W, X}, W},
    {"wayland2,x11", true, true, {W, X}, X},
    {",x11,", true, true, {W, X}, X},
    // The chosen server cannot be reached: the other, where the environment names it.
    {"x11", true, true, {W}, W},
    {"wayland", true, true, {X}, X},
    {"wayland", false, false, {W}, W},
    // Nothing to show the window on.
    {"x11",
     false,
     true,
     {W},
     std::nullopt,
     "cannot open a window: no usable display (x11 unreachable)"},
    {"wayland,x11",
     true,
     true,
     {},
     std::nullopt,
     "cannot open a window: no usable display (wayland unreachable); no usable display (x11 "
     "unreachable)"},
    {std::nullopt,
     false,
     false,
     {W, X},
     std::nullopt,
     "cannot open a window: no display (neither DISPLAY nor WAYLAND_DISPLAY is set)"},
    {"offscreen",
     true,
     true,
     {W, X},
     std::nullopt,
     "cannot open a window: SDL_VIDEODRIVER=offscreen names no display server the game can use "
     "(wayland or x11)"},
    {"x 11,way land",
     true,
     true,
     {W, X},
     std::nullopt,
     "cannot open a window: SDL_VIDEODRIVER=x 11,way land names no display server the game can "
     "use (wayland or x11)"},
};

TEST(DisplayChoiceTest, EndsOnTheFirstReachableServerOrSaysWhy) {
    for (const Case& c : kCases) {
        fw::DisplaySettings settings;
        if (c.videoDriver) settings.videoDriver = *c.videoDriver;
        settings.waylandNamed = c.waylandNamed;
        settings.x11Named = c.x11Named;
        const std::string name = "SDL_VIDEODRIVER=" + c.videoDriver.value_or("(unset)") +
                                 (c.waylandNamed ? " WAYLAND_DISPLAY" : "") +
                                 (c.x11Named ? " DISPLAY" : "") +
                                 ", reachable:" + (c.reachable.count(W) ? " wayland" : "") +
                                 (c.reachable.count(X) ? " x11" : "");
        std::vector<DisplayServer> tried;
        const auto open = [&](DisplayServer s) {
            tried.push_back(s);
            if (!c.reachable.count(s)) {
                throw fw::FatalError("cannot open a window: no usable display (" + NameOf(s) +
                                     " unreachable)");
            }
            return s;
        };
        try {
            const DisplayServer chosen =
                fw::OpenFirstReachable(fw::PlanDisplayServers(settings), open);
            EXPECT_EQ(c.chosen, chosen) << name << ": ended on " << NameOf(chosen);
        } catch (const fw::FatalError& e) {
            EXPECT_FALSE(c.chosen) << name << ": " << e.what();
            EXPECT_EQ(c.error, e.what()) << name;
        }
        // Each server is tried at most once.
        EXPECT_EQ(std::set<DisplayServer>(tried.begin(), tried.end()).size(), tried.size()) << name;
    }
}

}  // namespace
