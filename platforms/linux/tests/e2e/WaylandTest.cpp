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

#include "harness/FailureCapture.h"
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
        const std::string path = FailurePictureName();
        if (weston_.Grab().SavePng(path)) std::cerr << "the compositor's output: " << path << '\n';
        std::cerr << "the game's stderr: " << game_.Stderr() << '\n';
    }

    // The game's client area as the compositor shows it, back at its own size; nullopt until
    // the board is painted and the picture holds still.
    std::optional<Capture> Window() {
        const int n = GetParam();
        auto found = FindGameOnOutput(weston_.Grab(), n);
        if (!found) return std::nullopt;
        lastOrigin_ = found->origin;
        lastEnlarged_ = std::move(found->enlarged);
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

    // The game's start screen, waited for from the game's launch.
    std::optional<Capture> WaitForStartScreen() {
        return WaitForWindow([](const Capture& c) { return FindMessageBox(c).has_value(); },
                             kStartPatience);
    }

    WestonSession weston_;
    GameProcess game_;
    Capture lastEnlarged_;  // the client area as found, at the compositor's scale
    Point lastOrigin_;      // where it lies on the output
};

TEST_P(WaylandTest, ShowsTheStartScreenCrispAtTheCompositorsScale) {
    const auto start = WaitForStartScreen();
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
    ASSERT_TRUE(WaitForStartScreen()) << "the game never showed its start screen";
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

// The bounding box of the pixels that differ between two pictures of the same size where
// `counts` holds of their point, or nothing.
template <class Counts>
std::optional<Rect> ChangedArea(const Capture& before, const Capture& after, Counts counts) {
    std::optional<Rect> box;
    for (int y = 0; y < after.height; ++y) {
        for (int x = 0; x < after.width; ++x) {
            if (before.At(x, y) == after.At(x, y) || !counts(Point{x, y})) continue;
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
    ASSERT_TRUE(WaitForStartScreen()) << "the game never showed its start screen";
    const Capture before = weston_.Grab();
    ChildProcess other = weston_.StartOtherWindow();
    // The other window has shown once the pixels that changed span its whole square. A smaller
    // change, the compositor's pointer drawn anew say, is not it: a click before it maps would
    // give the game a keyboard that the other window then takes. Changes to the game's title bar
    // and shadow, which libdecor's plugin draws anew as the game loses the keyboard, come only
    // after it.
    const Rect game{lastOrigin_.x, lastOrigin_.y, kClientWidth * n, kClientHeight * n};
    const int side = WestonSession::kOtherWindowSide * n;
    const auto inGame = [&](Point p) { return game.Contains(p); };
    std::optional<Rect> covered;
    ASSERT_TRUE(WaitUntil([&] {
        const Capture now = weston_.Grab();
        const auto changed = ChangedArea(before, now, [](Point) { return true; });
        if (!changed || changed->width < side || changed->height < side) return false;
        covered = ChangedArea(before, now, inGame);
        return true;
    })) << "the other window never showed";
    // A point of the game's window clear of the other window, in output pixels.
    const int inset = 10 * n;
    const Point candidates[] = {
        {game.left + inset, game.top + inset},
        {game.Right() - inset, game.top + inset},
        {game.left + inset, game.Bottom() - inset},
        {game.Right() - inset, game.Bottom() - inset},
    };
    const Rect clear = covered ? Rect{covered->left - inset, covered->top - inset,
                                      covered->width + 2 * inset, covered->height + 2 * inset}
                               : Rect{};
    const auto target = std::find_if(std::begin(candidates), std::end(candidates),
                                     [&](Point p) { return !clear.Contains(p); });
    const auto describe = [&](const Rect& r) {
        return "(" + std::to_string(r.left) + ", " + std::to_string(r.top) + ") " +
               std::to_string(r.width) + " x " + std::to_string(r.height);
    };
    const std::string seen = "the other window seen over " +
                             (covered ? describe(*covered) : std::string("none of")) +
                             " of the game at " + describe(game);
    ASSERT_NE(target, std::end(candidates))
        << "the other window covers every corner of the game; " << seen;
    weston_.Click(target->x, target->y);
    weston_.X().Press(Key::Return);
    EXPECT_TRUE(WaitForWindow([](const Capture& c) {
        return !FindMessageBox(c) && OccupiedCells(c).size() == 4;
    })) << "Enter did not start a game after the click at ("
        << target->x << ", " << target->y << "); " << seen;
}

// A game under way with a T, J or L, two rows down so that every turn fits.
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
        ASSERT_TRUE(WaitForStartScreen()) << "the game never showed its start screen";
        const auto cellsShown = [](std::size_t count) {
            return [count](const Capture& c) {
                return !FindMessageBox(c) && OccupiedCells(c).size() == count;
            };
        };
        weston_.X().Press(Key::Return);
        auto playing = WaitForWindow(cellsShown(4));
        ASSERT_TRUE(playing) << "Enter did not start a game";
        start_ = OccupiedCells(*playing);
        // Enter starts a game anew: again until one opens with a T, J or L. The tetrimino is
        // dropped first, so that the new game's empty board tells its picture from the old one.
        for (int game = 0; game < 30 && !HasFourOrientations(start_); ++game) {
            weston_.X().Press(Key::Space);
            ASSERT_TRUE(WaitForWindow(cellsShown(8))) << "Space did not drop the tetrimino";
            weston_.X().Press(Key::Return);
            playing = WaitForWindow(cellsShown(4));
            ASSERT_TRUE(playing) << "Enter did not start a new game";
            start_ = OccupiedCells(*playing);
        }
        ASSERT_TRUE(HasFourOrientations(start_)) << "no game opened with a T, J or L";
        // Two rows down, so that every turn fits.
        weston_.X().Press(Key::Down);
        ASSERT_TRUE(WaitForWindow([&](const Capture& c) {
            const Cells now = OccupiedCells(c);
            return now.size() == 4 && TopRow(now) >= TopRow(start_) + 2;
        })) << "the tetrimino did not come two rows down";
    }

    struct Held {
        int turns = 0;
        // From the press's sending to the picture that shows the drop after the release: the
        // whole hold as the game saw it lies inside.
        std::chrono::milliseconds window{0};
    };

    // The anticlockwise turns while `key` is held for at least `holdMs` and until the press and
    // two repeats have shown, however late the game runs. Each picture adds the turns since the
    // one before, which its orientation tells up to three; a hard drop after the release ends
    // the count: the landed tetrimino shows the orientation after the last turn.
    Held TurnsWhileHeld(Key key, std::chrono::milliseconds holdMs) {
        Held held;
        int& turns = held.turns;
        Cells latest = ShownPiece();
        const auto add = [&](const Cells& now) {
            if (const auto more = TurnsBetween(latest, now)) turns += *more;
            latest = now;
        };
        weston_.X().Hold(key);
        const auto pressed = std::chrono::steady_clock::now();
        WaitUntil([&] {
            const Cells now = Piece();
            if (now.size() == 4) add(now);
            return turns >= 3 && std::chrono::steady_clock::now() >= pressed + holdMs;
        });
        weston_.X().Release(key);
        weston_.X().Press(Key::Space);
        // The landed tetrimino lies in the lower half of the board, the next in the upper.
        const auto landed = [](const Cells& cells) {
            Cells low;
            for (const Cell& c : cells) {
                if (c.row > kRows / 2) low.insert(c);
            }
            return low;
        };
        Cells last;
        const bool dropped = WaitUntil([&] {
            const Cells now = Piece();
            if (landed(now).size() == 4) {
                last = landed(now);
                return true;
            }
            if (now.size() == 4) add(now);
            return false;
        });
        held.window = std::chrono::duration_cast<std::chrono::milliseconds>(
            std::chrono::steady_clock::now() - pressed);
        EXPECT_TRUE(dropped) << "Space did not drop the tetrimino";
        if (dropped) add(last);
        return held;
    }

    Cells start_;
};

// Under Wayland the client repeats held keys itself, at the delay and rate of the seat: the
// game's window repeats every key, Ctrl among them. The repeats keep coming while the key is
// held, and never sooner than the seat's delay and interval allow.
TEST_P(WaylandPlayTest, HoldingCtrlTurnsAtTheSeatsRepeatRate) {
    Start();
    const Held held = TurnsWhileHeld(Key::ControlL, std::chrono::milliseconds(1500));
    const auto window = static_cast<int>(held.window.count());
    RecordProperty("turns", held.turns);
    RecordProperty("window_ms", window);
    EXPECT_GE(held.turns, 3) << "Ctrl held for " << window
                             << " ms: the press turned, but its repeats stopped or never came";
    EXPECT_LE(held.turns, MostTurnsWithin(held.window, WestonSession::kRepeatDelayMs,
                                          WestonSession::kRepeatIntervalMs))
        << "more turns in " << window << " ms than the seat's delay and interval allow";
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
        ASSERT_TRUE(
            WaitUntil([&] { return FindGameOrigin(weston.Grab(), 1).has_value(); }, kStartPatience))
            << "the game never showed its board";
        weston.EndCompositor();
    }
    const auto status = game.WaitForExit(kStartPatience);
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
