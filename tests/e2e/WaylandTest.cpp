#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <optional>
#include <sstream>
#include <string>

#include "harness/GameScreen.h"
#include "harness/Pieces.h"
#include "harness/Scaled.h"
#include "harness/Wait.h"
#include "harness/WestonSession.h"

namespace {

using namespace e2e;
using namespace e2e::screen;

// The game under a real Wayland compositor, at the compositor's scale 1 and 2.
class WaylandTest : public testing::TestWithParam<int> {
  protected:
    WaylandTest() : weston_(GetParam()), game_(weston_.GameEnvironment()) {}

    void TearDown() override {
        if (!HasFailure()) return;
        const std::string path = "WaylandTest.scale" + std::to_string(GetParam()) + ".png";
        if (weston_.Grab().SavePng(path)) std::cerr << "the compositor's output: " << path << '\n';
        std::cerr << "the game's stderr: " << game_.Stderr() << '\n';
    }

    // The game's client area as the compositor shows it, back at its own size; nullopt until
    // the board is painted and the picture holds still.
    std::optional<Capture> Window() {
        const int n = GetParam();
        const Capture screen = weston_.Grab();
        const auto origin = FindGameOrigin(screen, n);
        if (!origin || origin->x < 0 || origin->y < 0 ||
            !screen.Contains(origin->x + kClientWidth * n - 1, origin->y + kClientHeight * n - 1)) {
            return std::nullopt;
        }
        lastOrigin_ = *origin;
        lastEnlarged_ = Crop(screen, origin->x, origin->y, kClientWidth * n, kClientHeight * n);
        Capture shown = Shrunk(lastEnlarged_, n);
        if (!BoardIsPainted(shown)) return std::nullopt;
        return shown;
    }

    template <class Condition>
    std::optional<Capture> WaitForWindow(Condition condition,
                                         std::chrono::milliseconds timeout = kPatience) {
        std::optional<Capture> found;
        WaitUntil(
            [&] {
                auto shown = Window();
                if (!shown || !condition(*shown)) return false;
                found = std::move(shown);
                return true;
            },
            timeout);
        return found;
    }

    WestonSession weston_;
    GameProcess game_;
    Capture lastEnlarged_;  // the client area as found, at the compositor's scale
    Point lastOrigin_;      // where it lies on the output
};

TEST_P(WaylandTest, ShowsTheStartScreenCrispAtTheCompositorsScale) {
    const auto start =
        WaitForWindow([](const Capture& c) { return FindMessageBox(c).has_value(); });
    ASSERT_TRUE(start) << "the game never showed its start screen; it "
                       << (game_.Poll() ? game_.Poll()->Describe() : std::string("still runs"));
    EXPECT_EQ(MixedSquares(lastEnlarged_, GetParam()), 0) << "blended or shifted pixels";
    const Rect box = *FindMessageBox(*start);
    EXPECT_NEAR(box.left + box.width / 2, kMessageCentreX, 1);
    EXPECT_NEAR(box.top + box.height / 2, kMessageCentreY, 1);
}

INSTANTIATE_TEST_SUITE_P(Wayland, WaylandTest, testing::Values(1, 2),
                         [](const testing::TestParamInfo<int>& info) {
                             return "Scale" + std::to_string(info.param);
                         });

// Keys typed on the compositor's window reach the game once a click has activated it. Only at
// scale 1, where a click lands where it is sent (see WestonSession::Click).
using WaylandKeysTest = WaylandTest;

TEST_P(WaylandKeysTest, KeysTypedOnTheCompositorPlayTheGame) {
    ASSERT_TRUE(WaitForWindow([](const Capture& c) { return FindMessageBox(c).has_value(); }))
        << "the game never showed its start screen";
    const auto started = [](const Capture& c) {
        return !FindMessageBox(c) && OccupiedCells(c).size() == 4;
    };
    // Which surface holds the keyboard is the compositor's own state, seen only in what the game
    // does with a key. A loaded compositor may take the click before its pointer has come over
    // the game, leaving the keyboard elsewhere, or drop a key that comes with its own focus
    // change: the output is focused, the board clicked and Enter pressed again until a game
    // starts (each press starts one anew).
    std::optional<Capture> playing;
    const auto deadline = std::chrono::steady_clock::now() + 3 * kPatience;
    while (!playing && std::chrono::steady_clock::now() < deadline) {
        weston_.X().Focus(weston_.Output());
        weston_.Click(lastOrigin_.x + kBoardLeft + kBoardWidth / 2,
                      lastOrigin_.y + kBoardTop + kBoardHeight / 2);
        weston_.X().Press(Key::Return);
        playing = WaitForWindow(started, std::chrono::seconds(3));
    }
    ASSERT_TRUE(playing) << "Enter did not start a game";
    const int column = LeftColumn(OccupiedCells(*playing));
    weston_.X().Press(Key::Left);
    const auto moved = WaitForWindow([&](const Capture& c) {
        const Cells cells = OccupiedCells(c);
        return cells.size() == 4 && LeftColumn(cells) == column - 1;
    });
    EXPECT_TRUE(moved) << "Left did not move the tetrimino";
}

INSTANTIATE_TEST_SUITE_P(Wayland, WaylandKeysTest, testing::Values(1),
                         [](const testing::TestParamInfo<int>& info) {
                             return "Scale" + std::to_string(info.param);
                         });

// Counts the lines of the program's own. SDL's decoration library may add lines of its own
// where it finds no plugin.
int OwnLines(const std::string& err) {
    std::istringstream lines(err);
    int ours = 0;
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("blockfall: ", 0) == 0) ++ours;
    }
    return ours;
}

struct FailureCase {
    const char* name;
    // Extra environment for the game, or nothing.
    GameProcess::Environment extra;
    // Whether the compositor ends once the game shows its window.
    bool compositorEnds;
};

const FailureCase kFailures[] = {
    // SDL loads EGL for every Wayland window: without it SDL makes no window.
    {"NoEglForSdl",
     {{"__EGL_VENDOR_LIBRARY_DIRS", "/nonexistent"}, {"LIBGL_DRIVERS_PATH", "/nonexistent"}},
     false},
    {"CompositorEnds", {}, true},
};

void PrintTo(const FailureCase& c, std::ostream* out) {
    *out << c.name;
}

class WaylandFailureTest : public testing::TestWithParam<FailureCase> {};

TEST_P(WaylandFailureTest, EndsTheProgramWithOneLineOfItsOwnAndExitCodeOne) {
    WestonSession weston;
    GameProcess::Environment env = weston.GameEnvironment();
    env.insert(GetParam().extra.begin(), GetParam().extra.end());
    GameProcess game(env);
    if (GetParam().compositorEnds) {
        ASSERT_TRUE(WaitUntil([&] { return FindGameOrigin(weston.Grab(), 1).has_value(); }))
            << "the game never showed its board";
        weston.EndCompositor();
    }
    const auto status = game.WaitForExit(kPatience);
    ASSERT_TRUE(status) << "the game runs on without showing anything";
    EXPECT_TRUE(status->ExitedWith(1)) << status->Describe();
    EXPECT_EQ(OwnLines(game.Stderr()), 1) << game.Stderr();
}

INSTANTIATE_TEST_SUITE_P(Wayland, WaylandFailureTest, testing::ValuesIn(kFailures),
                         [](const testing::TestParamInfo<FailureCase>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
