#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <ostream>
#include <string>

#include "harness/GameScreen.h"
#include "harness/Scaled.h"
#include "harness/Wait.h"
#include "harness/WestonSession.h"
#include "harness/XvfbSession.h"

namespace {

using namespace e2e;
using namespace e2e::screen;

enum class Shown { Wayland, X11, Nowhere };

struct ServerCase {
    const char* name;
    std::optional<std::string> videoDriver;
    bool displayServed = true;  // DISPLAY names the X server, or a display nothing serves
    bool waylandServed = true;  // WAYLAND_DISPLAY names the compositor, or a socket of nothing
    Shown shown;
    // libdecor finds its plugin, or none: weston draws no title bars of its own.
    bool decorPlugin = true;
};

// The desktop of GNOME and Plasma: both DISPLAY and WAYLAND_DISPLAY set, each server reachable
// or not, and SDL_VIDEODRIVER as players set it for SDL's games.
const ServerCase kCases[] = {
    {"NothingChosen", std::nullopt, true, true, Shown::Wayland},
    {"WaylandCapitalised", "Wayland", true, true, Shown::Wayland},
    {"WaylandThenX11", "wayland,x11", true, true, Shown::Wayland},
    {"X11", "x11", true, true, Shown::X11},
    {"X11Unreachable", "x11", false, true, Shown::Wayland},
    {"WaylandUnreachable", std::nullopt, true, false, Shown::X11},
    // Nothing would draw a title bar on the compositor: X11, or a line saying what to install.
    {"NoTitleBarOnWayland", std::nullopt, true, true, Shown::X11, false},
    {"NoTitleBarAnywhere", std::nullopt, false, true, Shown::Nowhere, false},
};

void PrintTo(const ServerCase& c, std::ostream* os) {
    *os << c.name;
}

class DisplayServerTest : public testing::TestWithParam<ServerCase> {
  protected:
    GameProcess::Environment Environment() const {
        const ServerCase& c = GetParam();
        GameProcess::Environment env = weston_.GameEnvironment();
        env["DISPLAY"] =
            c.displayServed ? weston_.XDisplayName() : DisplayNameOf(FindUnusedDisplayNumber(900));
        if (!c.waylandServed) env["WAYLAND_DISPLAY"] = "blockfall-no-such-compositor";
        env["SDL_VIDEODRIVER"] = c.videoDriver;
        if (!c.decorPlugin) env["LIBDECOR_PLUGIN_DIR"] = "/nonexistent";
        return env;
    }

    bool OnCompositor() {
        const Capture output = weston_.Grab();
        const auto origin = FindGameOrigin(output, 1);
        return origin && origin->x >= 0 && origin->y >= 0 &&
               output.Contains(origin->x + kClientWidth - 1, origin->y + kClientHeight - 1) &&
               BoardIsPainted(Crop(output, origin->x, origin->y, kClientWidth, kClientHeight));
    }

    WestonSession weston_;
};

TEST_P(DisplayServerTest, ShowsTheWindowOnTheServerChosen) {
    GameProcess game(Environment());
    const auto ended = [&] {
        const auto status = game.Poll();
        return status ? status->Describe() + "; its stderr: " + game.Stderr() : "";
    };
    if (GetParam().shown == Shown::Nowhere) {
        const auto status = game.WaitForExit(kStartPatience);
        ASSERT_TRUE(status) << "the game runs on where nothing can show its window";
        EXPECT_TRUE(status->ExitedWith(1)) << status->Describe();
        const std::string err = game.Stderr();
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
        EXPECT_NE(err.find("install libdecor-0-plugin-1-cairo"), std::string::npos) << err;
        EXPECT_FALSE(OnCompositor()) << "an undecorated window on the compositor";
        return;
    }
    if (GetParam().shown == Shown::Wayland) {
        ASSERT_TRUE(WaitUntil([&] { return OnCompositor() || game.Poll(); }, kStartPatience) &&
                    !game.Poll())
            << "the game never showed its window on the compositor; " << ended();
        EXPECT_FALSE(weston_.X().FindWindow("Form1")) << "a window on X as well";
    } else {
        ASSERT_TRUE(weston_.X().WaitForMappedWindow("Form1", kStartPatience))
            << "the game never mapped its window on X; " << ended();
        EXPECT_FALSE(OnCompositor()) << "the game's window on the compositor as well";
    }
    EXPECT_EQ(ended(), "");
    // Nothing on stderr: no line of libdecor's, nor of SDL's Wayland driver.
    EXPECT_EQ(game.Stderr(), "");
}

INSTANTIATE_TEST_SUITE_P(DisplayServer, DisplayServerTest, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<ServerCase>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
