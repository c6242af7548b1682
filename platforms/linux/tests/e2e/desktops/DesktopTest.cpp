#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <iostream>
#include <optional>
#include <set>
#include <sstream>
#include <string>

#include "KwinSession.h"
#include "MutterSession.h"
#include "harness/FailureCapture.h"
#include "harness/GameScreen.h"
#include "harness/Pieces.h"
#include "harness/Scaled.h"
#include "harness/Wait.h"

namespace {

using namespace e2e;
using namespace e2e::screen;

enum class Compositor { Kwin, Mutter };

// Room for the window at scale 2 with its title bar: KWin offers any scale on a virtual output,
// mutter scale 2 only on a monitor of 2560 x 1600 or more.
std::unique_ptr<Desktop> StartDesktop(Compositor c) {
    if (c == Compositor::Kwin) return std::make_unique<KwinSession>(1400, 1400);
    return std::make_unique<MutterSession>(2560, 1600);
}
constexpr Rgb kSkyBlue{166, 202, 240};

// A tetrimino's cells moved to the board's top-left corner: its shape and turn.
Cells Shape(const Cells& cells) {
    int top = kRows;
    int left = kColumns;
    for (const Cell& c : cells) {
        top = std::min(top, c.row);
        left = std::min(left, c.col);
    }
    Cells shape;
    for (const Cell& c : cells) shape.insert({c.col - left + 1, c.row - top + 1});
    return shape;
}

struct Mode {
    const char* name;
    Compositor compositor;
    bool xwayland;
    // Extra environment for the game.
    GameProcess::Environment extra = {};
};

void PrintTo(const Mode& m, std::ostream* os) {
    *os << m.name;
}

// The game under a desktop's compositor, natively or on its Xwayland, with `extra` in its
// environment.
class DesktopGame : public testing::Test {
  protected:
    DesktopGame(Compositor compositor, bool xwayland, const GameProcess::Environment& extra)
        : desktop_(StartDesktop(compositor)), game_(Environment(xwayland, extra)) {}

    GameProcess::Environment Environment(bool xwayland,
                                         const GameProcess::Environment& extra) const {
        GameProcess::Environment env = desktop_->GameEnvironment(xwayland);
        for (const auto& [k, v] : extra) env[k] = v;
        return env;
    }
    void TearDown() override {
        if (!HasFailure()) return;
        try {
            const std::string path = FailurePictureName();
            if (desktop_->Grab().SavePng(path)) std::cerr << "the desktop: " << path << '\n';
        } catch (const std::exception& e) {
            std::cerr << "no picture of the desktop: " << e.what() << '\n';
        }
        std::cerr << "the game's stderr: " << game_.Stderr() << '\n';
    }

    // The game's client area as KWin shows it at `n` device pixels a pixel, back at its own
    // size; nullopt until its board is painted.
    std::optional<Capture> Window(int n) {
        const Capture desktop = desktop_->Grab();
        const auto origin = FindGameOrigin(desktop, n);
        if (!origin || origin->x < 0 || origin->y < 0 ||
            !desktop.Contains(origin->x + kClientWidth * n - 1,
                              origin->y + kClientHeight * n - 1)) {
            return std::nullopt;
        }
        origin_ = *origin;
        output_ = desktop;
        enlarged_ = Crop(desktop, origin->x, origin->y, kClientWidth * n, kClientHeight * n);
        Capture shown = Shrunk(enlarged_, n);
        if (!BoardIsPainted(shown)) return std::nullopt;
        return shown;
    }

    // The window at `n`, the first time it satisfies `condition`.
    template <class Condition>
    std::optional<Capture> WaitForWindow(Condition condition, int n = 1) {
        const auto found =
            WaitFor([&] { return Window(n); },
                    [&](const std::optional<Capture>& w) { return w && condition(*w); });
        return found ? *found : std::nullopt;
    }

    // The start screen, once the game's window has the keyboard: a key pressed before that
    // could reach it held as the focus arrives.
    std::optional<Capture> WaitForStartScreen() {
        const bool focused =
            WaitUntil([&] { return game_.Poll() || desktop_->GameFocused(); }, kStartPatience);
        if (!focused || game_.Poll()) return std::nullopt;
        return WaitForWindow([](const Capture& c) { return FindMessageBox(c).has_value(); });
    }

    std::unique_ptr<Desktop> desktop_;
    GameProcess game_;
    Point origin_;
    Capture output_;  // the whole output, as last found
    Capture enlarged_;
};

// The game under KWin and mutter as Plasma and GNOME start it: natively, and on Xwayland as a
// player who sets SDL_VIDEODRIVER=x11 gets it.
class DesktopTest : public DesktopGame, public testing::WithParamInterface<Mode> {
  protected:
    DesktopTest() : DesktopGame(GetParam().compositor, GetParam().xwayland, GetParam().extra) {}
};

TEST_P(DesktopTest, ShowsTheStartScreenUnderATitleBar) {
    ASSERT_TRUE(WaitForStartScreen()) << "the game never showed its start screen; KWin says:\n"
                                      << desktop_->Describe();
    EXPECT_GE(TitleBarRows(output_, origin_, kClientWidth), 20)
        << "no title bar above the client area";
    // What the compositor tells of the window (KWin does; mutter tells nothing): the frame KWin
    // draws, or the one libdecor's plugin draws, taller than the client area; the desktop file
    // the native window names, whose name and icon the compositor shows (of an X window KWin
    // takes its icon).
    const std::string told = desktop_->Describe();
    if (!told.empty()) {
        int frameWidth = 0;
        int frameHeight = 0;
        const auto at = told.find("frame ");
        ASSERT_NE(at, std::string::npos) << told;
        std::sscanf(told.c_str() + at, "frame %dx%d", &frameWidth, &frameHeight);
        EXPECT_GE(frameHeight, kClientHeight + 20) << "an undecorated window: " << told;
        if (!GetParam().xwayland) {
            EXPECT_NE(told.find("desktop file blockfall\n"), std::string::npos) << told;
        }
    }
    // No line of libdecor's, SDL's or the game's own.
    EXPECT_EQ(game_.Stderr(), "");
}

TEST_P(DesktopTest, KeysPlayTheGame) {
    ASSERT_TRUE(WaitForStartScreen()) << "the game never showed its start screen";
    desktop_->Press(Key::Return);
    const auto playing = WaitForWindow(
        [](const Capture& c) { return !FindMessageBox(c) && OccupiedCells(c).size() == 4; });
    ASSERT_TRUE(playing) << "Enter did not start a game";
    const ColumnSpan band = *GuideBand(*playing);

    desktop_->Press(Key::Left);
    ASSERT_TRUE(WaitForWindow([&](const Capture& c) {
        return GuideBand(c) == ColumnSpan{band.first - 1, band.last - 1};
    })) << "Left did not move the tetrimino";

    const Cells before = Shape(OccupiedCells(*Window(1)));
    // An O looks the same turned; any other tetrimino's cells change shape.
    const bool square = before == Cells{{1, 1}, {2, 1}, {1, 2}, {2, 2}};
    desktop_->Press(Key::Up);
    if (!square) {
        EXPECT_TRUE(WaitForWindow([&](const Capture& c) {
            const Cells cells = OccupiedCells(c);
            return cells.size() == 4 && Shape(cells) != before;
        })) << "Up did not turn the tetrimino";
    }

    desktop_->Press(Key::F1);
    const auto help = WaitForWindow([](const Capture& c) { return FindMessageBox(c).has_value(); });
    ASSERT_TRUE(help) << "F1 did not show the help";
    desktop_->Press(Key::F1);
    ASSERT_TRUE(WaitForWindow([](const Capture& c) { return !FindMessageBox(c); }))
        << "F1 again did not hide the help";
    desktop_->Press(Key::Escape);
    const auto paused =
        WaitForWindow([](const Capture& c) { return FindMessageBox(c).has_value(); });
    ASSERT_TRUE(paused) << "Esc did not pause the game";
    EXPECT_LT(FindMessageBox(*paused)->height, FindMessageBox(*help)->height)
        << "the pause shows the help's box";
}

TEST_P(DesktopTest, MaximisesWithoutLayingOutAgain) {
    ASSERT_TRUE(WaitForStartScreen()) << "the game never showed its start screen";
    desktop_->Maximise();
    const auto large = WaitUntil(
        [&] {
            return output_.width > 0 && Window(1) &&
                   output_.Contains(origin_.x + kClientWidth + 100, origin_.y + 10) &&
                   output_.At(origin_.x + kClientWidth + 100, origin_.y + 10) == kSkyBlue;
        },
        kPatience);
    ASSERT_TRUE(large) << "the maximised window shows no sky blue right of the board; KWin says:\n"
                       << desktop_->Describe();
    EXPECT_EQ(desktop_->Describe().find("frame 466x"), std::string::npos)
        << "the window kept its size";
}

TEST_P(DesktopTest, TheCompositorsCloseActionEndsTheGame) {
    ASSERT_TRUE(WaitForStartScreen()) << "the game never showed its start screen";
    desktop_->Close();
    const auto status = game_.WaitForExit(kPatience);
    ASSERT_TRUE(status) << "the game still runs after the compositor closed its window";
    EXPECT_TRUE(status->ExitedWith(0)) << status->Describe();
    EXPECT_EQ(game_.Stderr(), "");
}

const Mode kModes[] = {
    {"KwinNative", Compositor::Kwin, false},
    {"KwinXwayland", Compositor::Kwin, true},
    // KWin draws the title bar: libdecor needs no plugin, and says nothing of its missing one.
    {"KwinNativeWithoutDecorPlugin",
     Compositor::Kwin,
     false,
     {{"LIBDECOR_PLUGIN_DIR", "/nonexistent"}}},
    // mutter draws no title bar for a Wayland window: libdecor's plugin does.
    {"MutterNative", Compositor::Mutter, false},
    {"MutterXwayland", Compositor::Mutter, true},
};

INSTANTIATE_TEST_SUITE_P(Desktops, DesktopTest, testing::ValuesIn(kModes),
                         [](const testing::TestParamInfo<Mode>& info) {
                             return std::string(info.param.name);
                         });

// A state the game waits in, repainting nothing of itself.
struct WaitingState {
    const char* name;
    std::vector<Key> keys;  // pressed from the start screen
    bool maximised = false;
};

void PrintTo(const WaitingState& s, std::ostream* os) {
    *os << s.name;
}

// The scale set to 2 while the native window waits: it repaints at once at the new scale. (On
// Xwayland the compositor enlarges an X window itself, with smoothing, whatever the program
// does.)
class DesktopScaleTest : public DesktopGame,
                         public testing::WithParamInterface<std::tuple<Compositor, WaitingState>> {
  protected:
    DesktopScaleTest() : DesktopGame(std::get<0>(GetParam()), false, {}) {}
    const WaitingState& State() const { return std::get<1>(GetParam()); }
};

TEST_P(DesktopScaleTest, ShowsTheNewScaleCrispAtOnce) {
    ASSERT_TRUE(WaitForStartScreen()) << "the game never showed its start screen";
    if (State().maximised) {
        desktop_->Maximise();
        ASSERT_TRUE(WaitUntil([&] {
            return desktop_->Describe().find("frame 466x") == std::string::npos;
        })) << "the window was not maximised";
    }
    // Each key changes the message shown: none while playing, the pause's, the help's.
    const auto message = [](const Capture& c) {
        const auto box = FindMessageBox(c);
        return box ? box->height : 0;
    };
    for (const Key key : State().keys) {
        const auto before = Window(1);
        ASSERT_TRUE(before) << "the window is gone";
        desktop_->Press(key);
        ASSERT_TRUE(WaitForWindow([&](const Capture& c) { return message(c) != message(*before); }))
            << "the game did not take a key";
    }
    const auto waiting =
        WaitForWindow([](const Capture& c) { return FindMessageBox(c).has_value(); });
    ASSERT_TRUE(waiting) << "the game shows no message to wait under";
    ASSERT_TRUE(desktop_->SetScale(2)) << "the compositor did not take the scale";
    // The same message, crisp: a frame the compositor shows between the scale and the repaint
    // is not the player's picture.
    const auto shown = WaitForWindow(
        [&](const Capture& c) {
            return MixedSquares(enlarged_, 2) == 0 && message(c) == message(*waiting);
        },
        2);
    ASSERT_TRUE(shown) << "the window is not shown crisp at 2 device pixels a pixel";
}

const WaitingState kWaitingStates[] = {
    {"StartScreen", {}},
    {"Paused", {Key::Return, Key::Escape}},
    {"Help", {Key::Return, Key::F1}},
    {"MaximisedStartScreen", {}, true},
};

INSTANTIATE_TEST_SUITE_P(
    Desktops, DesktopScaleTest,
    testing::Combine(testing::Values(Compositor::Kwin, Compositor::Mutter),
                     testing::ValuesIn(kWaitingStates)),
    [](const testing::TestParamInfo<std::tuple<Compositor, WaitingState>>& info) {
        return std::string(std::get<0>(info.param) == Compositor::Kwin ? "Kwin" : "Mutter") +
               std::get<1>(info.param).name;
    });

}  // namespace
