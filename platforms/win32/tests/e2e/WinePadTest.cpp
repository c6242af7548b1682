// blockfall.exe under Wine played with a controller through XInput: the virtual pad's evdev
// node, which Wine's input devices read for a prefix whose first processes were given its name
// (SDL_JOYSTICK_DEVICE), read back from the window's pixels.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "WineGame.h"
#include "harness/GameScreen.h"
#include "harness/VirtualPad.h"

namespace {

using namespace e2e;
using namespace e2e::screen;

// The pad plays only while the window has the focus, which in a fresh prefix Wine's own windows
// may take: it is given back before each press, as the key tests do.
void Focus(wine::WineGame& game) {
    game.X().Focus(game.Window());
}

class WinePadTest : public testing::Test {
  protected:
    void SetUp() override {
        if (const auto why = wine::WhyNotRunnable()) GTEST_SKIP() << *why;
        if (const auto why = VirtualPad::Unavailable()) GTEST_SKIP() << *why;
        pad_.emplace();
        game_.emplace([this](const std::string& display) {
            std::map<std::string, std::string> env;
            for (const auto& [name, value] : pad_->SdlEnvironment()) {
                if (value) env[name] = *value;
            }
            prefix_.emplace(display, env);
            // Wine's input devices open the pad as the prefix starts; the game, started once
            // they have, finds it at its first read, as a pad plugged in before the game.
            if (!pad_->WaitForReaders(1, wine::kStartPatience)) {
                throw std::runtime_error("Wine's input devices never opened the pad");
            }
            return prefix_->Path();
        });
        Await("the start prompt", HasMessage);
    }

    void TearDown() override {
        if (!game_ || !HasFailure()) return;
        game_->ReportFailure();
        std::cerr << "the pad's server: " << pad_->ServerLog() << '\n';
    }

    static bool HasMessage(const Capture& c) { return FindMessageBox(c).has_value(); }

    Capture Await(const char* what, auto condition) {
        auto c = game_->WaitForPicture(condition, wine::kStartPatience);
        if (!c) throw std::runtime_error(std::string("the window never showed ") + what);
        return *c;
    }

    // XInput keeps no events, only the state at each read: a button is held until what it does
    // shows, so that a read falls within the press.
    Capture Hold(const char* button, const char* what, auto condition) {
        Focus(*game_);
        pad_->Press(button);
        const Capture c = Await(what, condition);
        pad_->Release(button);
        return c;
    }

    // A game under way: Start pressed on the start screen, the tetrimino shown.
    //
    // The window is given the focus just before, and Wine may tell the game of it only after
    // the game has read Start down: a button held as the focus arrives presses nothing. So
    // Start is pressed again, each time with the focus given first, until a game shows; a
    // second Start on the start screen, or one that starts the game anew, does no harm.
    ColumnSpan StartAGame() {
        const auto started = [](const Capture& c) {
            return !HasMessage(c) && GuideBand(c).has_value() && !OccupiedCells(c).empty();
        };
        const auto deadline = std::chrono::steady_clock::now() + wine::kStartPatience;
        for (;;) {
            Focus(*game_);
            pad_->Press("start");
            const auto shown = game_->WaitForPicture(started, kPatience);
            pad_->Release("start");
            if (shown) return *GuideBand(*shown);
            // A still picture takes two captures a poll interval apart, longer than the game's
            // read, which so sees Start let go before it is pressed again.
            game_->WaitForPicture([](const Capture&) { return true; });
            if (std::chrono::steady_clock::now() > deadline) {
                throw std::runtime_error("the window never showed a new game after Start");
            }
        }
    }

    std::optional<VirtualPad> pad_;
    std::optional<wine::OwnPrefix> prefix_;
    std::optional<wine::WineGame> game_;
};

// XInput shows only the state at each read. A move of the running piece on the d-pad is the
// fence: a read that sees the d-pad sees every button pressed or let go before it.
void MoveAndSee(VirtualPad& pad, wine::WineGame& game, int dx, const char* what) {
    Focus(game);
    const ColumnSpan before = *GuideBand(game.Grab());
    pad.SetDpad(dx, 0);
    const auto moved = game.WaitForPicture(
        [&](const Capture& c) {
            const auto b = GuideBand(c);
            return b && (dx < 0 ? b->first < before.first : b->first > before.first);
        },
        wine::kStartPatience);
    pad.SetDpad(0, 0);
    if (!moved) throw std::runtime_error(std::string("the piece never moved ") + what);
}

TEST_F(WinePadTest, StartTheDpadTheStickBackAndTheChordPlayThroughXInput) {
    const ColumnSpan band = StartAGame();

    // A direction held moves the piece and, held on, repeats; so the piece is only checked to
    // have left its column.
    MoveAndSee(*pad_, *game_, -1, "left by the d-pad");
    const int leftmost = GuideBand(game_->Grab())->first;
    EXPECT_LT(leftmost, band.first);
    pad_->MoveAxis("lx", 32767);
    Await("the piece moved right by the stick", [&](const Capture& c) {
        const auto b = GuideBand(c);
        return b && b->first > leftmost;
    });
    pad_->MoveAxis("lx", 0);

    // Back acts as it is let go, once the game has read it down.
    pad_->Press("select");
    MoveAndSee(*pad_, *game_, 1, "right with Back held");
    pad_->Release("select");
    const Capture help = Await("the help after Back", HasMessage);
    EXPECT_GE(TextLines(help, *FindMessageBox(help)).size(), 3u);

    // Back held with Start: a new game, from the help as from anywhere.
    pad_->Press("select");
    Hold("start", "a new game after Back with Start", [](const Capture& c) {
        return !HasMessage(c) && GuideBand(c).has_value() && !OccupiedCells(c).empty();
    });
    pad_->Release("select");
    MoveAndSee(*pad_, *game_, -1, "left after Back and Start were let go");

    // Start alone in a running game pauses it.
    const Capture paused = Hold("start", "the pause after Start in a game", HasMessage);
    EXPECT_EQ(TextLines(paused, *FindMessageBox(paused)).size(), 1u);
}

}  // namespace
