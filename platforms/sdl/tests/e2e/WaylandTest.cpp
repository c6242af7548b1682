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

// Keys typed on the compositor's window reach the game as soon as its window shows: the
// compositor gives the keyboard to each window as it maps.
using WaylandKeysTest = WaylandTest;

TEST_P(WaylandKeysTest, KeysTypedOnTheCompositorPlayTheGame) {
    ASSERT_TRUE(WaitForWindow([](const Capture& c) { return FindMessageBox(c).has_value(); }))
        << "the game never showed its start screen";
    weston_.X().Press(Key::Return);
    const auto playing = WaitForWindow(
        [](const Capture& c) { return !FindMessageBox(c) && OccupiedCells(c).size() == 4; });
    ASSERT_TRUE(playing) << "Enter did not start a game";
    const int column = LeftColumn(OccupiedCells(*playing));
    weston_.X().Press(Key::Left);
    const auto moved = WaitForWindow([&](const Capture& c) {
        const Cells cells = OccupiedCells(c);
        return cells.size() == 4 && LeftColumn(cells) == column - 1;
    });
    EXPECT_TRUE(moved) << "Left did not move the tetrimino";
}

// The bounding box of the pixels that differ between two pictures of the same size, or nothing.
std::optional<Rect> ChangedArea(const Capture& before, const Capture& after) {
    std::optional<Rect> box;
    for (int y = 0; y < after.height; ++y) {
        for (int x = 0; x < after.width; ++x) {
            if (before.At(x, y) == after.At(x, y)) continue;
            if (!box) {
                box = Rect{x, y, 1, 1};
                continue;
            }
            const int left = std::min(box->left, x);
            const int top = std::min(box->top, y);
            box = Rect{left, top, std::max(box->Right(), x) - left + 1,
                       std::max(box->Bottom(), y) - top + 1};
        }
    }
    return box;
}

// The player's path: another program's window takes the keyboard as it maps, and a click on the
// game's window gives the keyboard back to the game.
using WaylandClickTest = WaylandTest;

TEST_P(WaylandClickTest, AClickGivesTheGameTheKeyboardAnotherWindowTook) {
    const int n = GetParam();
    ASSERT_TRUE(WaitForWindow([](const Capture& c) { return FindMessageBox(c).has_value(); }))
        << "the game never showed its start screen";
    const Capture before = weston_.Grab();
    ChildProcess other = weston_.StartOtherWindow();
    std::optional<Rect> covered;
    ASSERT_TRUE(WaitUntil([&] {
        covered = ChangedArea(before, weston_.Grab());
        return covered.has_value();
    })) << "the other window never showed";
    // A point of the game's window clear of the other window, in output pixels.
    const Rect game{lastOrigin_.x, lastOrigin_.y, kClientWidth * n, kClientHeight * n};
    const int inset = 10 * n;
    const Point candidates[] = {
        {game.left + inset, game.top + inset},
        {game.Right() - inset, game.top + inset},
        {game.left + inset, game.Bottom() - inset},
        {game.Right() - inset, game.Bottom() - inset},
    };
    const Rect clear{covered->left - inset, covered->top - inset, covered->width + 2 * inset,
                     covered->height + 2 * inset};
    const auto target = std::find_if(std::begin(candidates), std::end(candidates),
                                     [&](Point p) { return !clear.Contains(p); });
    ASSERT_NE(target, std::end(candidates)) << "the other window covers every corner of the game";
    weston_.Click(target->x, target->y);
    weston_.X().Press(Key::Return);
    EXPECT_TRUE(WaitForWindow([](const Capture& c) {
        return !FindMessageBox(c) && OccupiedCells(c).size() == 4;
    })) << "Enter did not start a game after the click";
}

// A game under way with a tetrimino whose turns can be seen, two rows down so that every turn
// fits.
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
        // Each Enter starts a game anew: again while the game opens with the square, whose turns
        // cannot be seen.
        for (int game = 0; game < 30 && (start_.size() != 4 || IsSquare(start_)); ++game) {
            weston_.X().Press(Key::Return);
            const auto playing = WaitForWindow([](const Capture& c) {
                return !FindMessageBox(c) && OccupiedCells(c).size() == 4;
            });
            ASSERT_TRUE(playing) << "Enter did not start a game";
            start_ = OccupiedCells(*playing);
        }
        ASSERT_TRUE(start_.size() == 4 && !IsSquare(start_)) << "no game with a turning tetrimino";
        // Two rows down, so that every turn fits.
        weston_.X().Press(Key::Down);
        ASSERT_TRUE(WaitForWindow([&](const Capture& c) {
            const Cells now = OccupiedCells(c);
            return now.size() == 4 && TopRow(now) >= TopRow(start_) + 2;
        })) << "the tetrimino did not come two rows down";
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

// Under Wayland the client repeats held keys itself, at the delay and rate of the seat; SDL
// leaves out the keys the keymap does not repeat, Ctrl among them, and the game repeats those.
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

INSTANTIATE_TEST_SUITE_P(Wayland, WaylandKeysTest, testing::Values(1, 2),
                         [](const testing::TestParamInfo<int>& info) {
                             return "Scale" + std::to_string(info.param);
                         });

INSTANTIATE_TEST_SUITE_P(Wayland, WaylandClickTest, testing::Values(1, 2),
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
