#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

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

// A game under way with a tetrimino whose turns can be seen, the game's window activated by a
// click, two rows down so that every turn fits.
class WaylandPlayTest : public WaylandTest {
  protected:
    // The falling tetrimino now, or nothing while the window cannot be read.
    Cells Piece() {
        const auto shown = Window();
        return shown ? OccupiedCells(*shown) : Cells{};
    }
    // The falling tetrimino, waited for until the window shows one.
    Cells ShownPiece() {
        const auto shown =
            WaitForWindow([](const Capture& c) { return OccupiedCells(c).size() == 4; });
        return shown ? OccupiedCells(*shown) : Cells{};
    }

    void Start() {
        ASSERT_TRUE(WaitForWindow([](const Capture& c) { return FindMessageBox(c).has_value(); }))
            << "the game never showed its start screen";
        // As in the keys test: the keyboard is the game's only once a click has activated its
        // window, which a loaded compositor may miss, so each attempt clicks again.
        for (int attempt = 0; attempt < 30 && (start_.size() != 4 || IsSquare(start_)); ++attempt) {
            weston_.X().Focus(weston_.Output());
            weston_.Click(lastOrigin_.x + kBoardLeft + kBoardWidth / 2,
                          lastOrigin_.y + kBoardTop + kBoardHeight / 2);
            weston_.X().Press(Key::Return);
            const auto playing = WaitForWindow(
                [](const Capture& c) { return !FindMessageBox(c) && OccupiedCells(c).size() == 4; },
                std::chrono::seconds(2));
            if (playing) start_ = OccupiedCells(*playing);
        }
        ASSERT_TRUE(start_.size() == 4 && !IsSquare(start_)) << "no game with a turning tetrimino";
        // Two rows down; the compositor drops a key now and then after its focus change.
        bool down = false;
        for (int attempt = 0; attempt < 6 && !down; ++attempt) {
            weston_.X().Press(Key::Down);
            down = static_cast<bool>(WaitForWindow(
                [&](const Capture& c) {
                    const Cells now = OccupiedCells(c);
                    return now.size() == 4 && TopRow(now) >= TopRow(start_) + 2;
                },
                std::chrono::seconds(2)));
        }
        ASSERT_TRUE(down) << "Down did not drop the tetrimino";
    }

    // The turns seen while `key` is held for `holdMs`, up to the picture that shows the move
    // of a Right pressed after it.
    int TurnsWhileHeld(Key key, int holdMs) {
        int turns = 0;
        Cells latest = ShownPiece();
        const auto count = [&] {
            const Cells now = Piece();
            if (now.size() != 4) return;
            if (ShapeOf(now) != ShapeOf(latest)) ++turns;
            latest = now;
        };
        weston_.X().Hold(key);
        const auto release = std::chrono::steady_clock::now() + std::chrono::milliseconds(holdMs);
        while (std::chrono::steady_clock::now() < release) count();
        weston_.X().Release(key);
        const int column = LeftColumn(latest) + 1;
        weston_.X().Press(Key::Right);
        WaitUntil([&] {
            count();
            return LeftColumn(latest) == column;
        });
        return turns;
    }

    Cells start_;
};

// Under Wayland the client repeats held keys itself, at the delay and rate of the seat: the
// game's window repeats every key, Ctrl among them.
TEST_P(WaylandPlayTest, HoldingCtrlTurnsAtTheSeatsRepeatRate) {
    Start();
    constexpr int kHoldMs = 1500;
    const int turns = TurnsWhileHeld(Key::ControlL, kHoldMs);
    // The press, and the repeats at the delay and after each interval while the key is down.
    const int expected =
        2 + (kHoldMs - WestonSession::kRepeatDelayMs) / WestonSession::kRepeatIntervalMs;
    RecordProperty("turns", turns);
    EXPECT_NEAR(turns, expected, 1) << "the press and one turn per repeat while held";
}

INSTANTIATE_TEST_SUITE_P(Wayland, WaylandPlayTest, testing::Values(1),
                         [](const testing::TestParamInfo<int>& info) {
                             return "Scale" + std::to_string(info.param);
                         });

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

// The window presents frames in shared memory and is the game's own: no EGL, GL or graphics
// driver is loaded for it, and it shows where none can be found. (libgbm and libdrm are linked
// by SDL itself, for its KMS backend, under X11 as well; they load no driver.)
TEST(WaylandDriverTest, ShowsTheWindowWithNoGraphicsLibraryLoaded) {
    WestonSession weston;
    GameProcess::Environment env = weston.GameEnvironment();
    env.insert(
        {{"__EGL_VENDOR_LIBRARY_DIRS", "/nonexistent"}, {"LIBGL_DRIVERS_PATH", "/nonexistent"}});
    GameProcess game(env);
    ASSERT_TRUE(WaitUntil([&] { return FindGameOrigin(weston.Grab(), 1).has_value(); }))
        << "the game never showed its board; it "
        << (game.Poll() ? game.Poll()->Describe() : std::string("still runs"));
    std::ifstream maps("/proc/" + std::to_string(game.Pid()) + "/maps");
    std::vector<std::string> graphics;
    for (std::string line; std::getline(maps, line);) {
        for (const char* name : {"libEGL", "libGL", "_dri.so", "libvulkan", "libLLVM"}) {
            if (line.find(name) != std::string::npos) graphics.push_back(line);
        }
    }
    EXPECT_TRUE(graphics.empty()) << graphics.size() << " mappings, the first: " << graphics[0];
}

// A termination signal ends the game as closing its window does, under Wayland as on X11.
class WaylandSignalTest : public testing::TestWithParam<int> {};

TEST_P(WaylandSignalTest, EndsTheGameWithExitCodeZero) {
    WestonSession weston;
    GameProcess game(weston.GameEnvironment());
    ASSERT_TRUE(WaitUntil([&] { return FindGameOrigin(weston.Grab(), 1).has_value(); }))
        << "the game never showed its board";
    game.Signal(GetParam());
    const auto status = game.WaitForExit(kPatience);
    ASSERT_TRUE(status) << "the game still runs after the signal";
    EXPECT_TRUE(status->ExitedWith(0)) << status->Describe();
    EXPECT_EQ(OwnLines(game.Stderr()), 0) << game.Stderr();
}

INSTANTIATE_TEST_SUITE_P(Wayland, WaylandSignalTest, testing::Values(SIGTERM, SIGINT),
                         [](const testing::TestParamInfo<int>& info) {
                             return std::string(sigabbrev_np(info.param));
                         });

}  // namespace
