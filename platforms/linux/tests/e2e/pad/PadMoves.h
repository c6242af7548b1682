#pragma once
#include <chrono>
#include <stdexcept>
#include <string>
#include <thread>

#include "PadGame.h"
#include "harness/GameScreen.h"
#include "harness/Pieces.h"
#include "harness/VirtualPad.h"

// Steps of play through a virtual pad, read from the game's frames. The pad's reports reach the
// game in the order sent, so a picture that shows the effect of a press shows that of every
// press before it; the keyboard's keys come another way, in no order with the pad's.
namespace e2e {

inline bool HasMessage(const Capture& c) {
    return screen::FindMessageBox(c).has_value();
}
inline bool HasNoMessage(const Capture& c) {
    return !HasMessage(c);
}
// The pause's one line ("PAUSED") and the help's nine, told apart by the box's height.
inline bool IsPaused(const Capture& c) {
    const auto box = screen::FindMessageBox(c);
    return box && box->height < 100 && !screen::TextLines(c, *box).empty();
}
inline bool IsHelp(const Capture& c) {
    const auto box = screen::FindMessageBox(c);
    return box && box->height > 200;
}

// A press and release of the d-pad, or of the left stick's axis, as two reports.
inline void TapDpad(VirtualPad& pad, int x, int y) {
    pad.SetDpad(x, y);
    pad.SetDpad(0, 0);
}
inline void TapStick(VirtualPad& pad, const std::string& axis, int value) {
    pad.MoveAxis(axis, value);
    pad.MoveAxis(axis, 0);
}

class PadMoves {
  protected:
    void Attach(PadGame& game, VirtualPad& pad) {
        moves_game_ = &game;
        moves_pad_ = &pad;
    }

    // Returns once the game reads the pad. SDL opens a node once to look at it, then opens it
    // to read and reads its state, and a press sent before that is over is lost: the pad is the
    // game's once a report queued for a reader has been read, twice running (the first may have
    // been queued for the look, whose closing empties its queue). The right stick, which the
    // game leaves alone, makes the reports.
    void OpenedByTheGame() {
        const auto deadline = std::chrono::steady_clock::now() + kStartPatience;
        int value = 0;
        for (int read = 0; read < 2;) {
            if (std::chrono::steady_clock::now() > deadline ||
                !WaitUntil([&] { return moves_pad_->Readers() >= 1; }, kStartPatience)) {
                throw std::runtime_error("the game never opened the pad");
            }
            value = value == 100 ? 200 : 100;
            moves_pad_->Send("axis rx " + std::to_string(value) + "\n");
            if (moves_pad_->Queued() > 0 && WaitUntil([&] { return moves_pad_->Queued() == 0; })) {
                ++read;
            } else {
                read = 0;
                std::this_thread::sleep_for(kPollInterval);
            }
        }
    }

    template <class Condition>
    Capture Await(const char* what, Condition condition) {
        auto c = moves_game_->WaitFor(condition);
        if (!c) throw std::runtime_error(std::string("the window never showed ") + what);
        return *c;
    }

    // Start begins a game from the start screen.
    Capture Begin() {
        moves_pad_->Press("start");
        const Capture c = Await("a new game", [](const Capture& now) {
            return HasNoMessage(now) && screen::OccupiedCells(now).size() >= 3;
        });
        moves_pad_->Release("start");
        return c;
    }

    // Pauses and resumes with Start: the picture after the resume shows the effect of every
    // press before, and gravity, started afresh, leaves the tetrimino where it is for a while.
    Capture Settle() {
        moves_pad_->Tap("start");
        Await("the pause", IsPaused);
        moves_pad_->Tap("start");
        return Await("the game resumed", HasNoMessage);
    }

    // A tetrimino come down far enough to show all four cells, in a game begun from the start
    // screen.
    Capture InView() {
        Begin();
        return DownInView();
    }

    // A new game begun with Back held and Start, its tetrimino in view.
    Capture Restart() {
        moves_pad_->Press("select");
        moves_pad_->Tap("start");
        moves_pad_->Release("select");
        return DownInView();
    }

    // Gravity moves the tetrimino two rows, and it stays in `column` meanwhile: nothing repeats.
    void ExpectStillAfterGravity(int column) {
        const screen::Cells now = screen::OccupiedCells(*moves_game_->Shown());
        const Capture later = Await("gravity at work", [&](const Capture& c) {
            const screen::Cells cells = screen::OccupiedCells(c);
            return cells.size() == 4 && screen::BottomRow(cells) >= screen::BottomRow(now) + 2;
        });
        EXPECT_EQ(screen::LeftColumn(screen::OccupiedCells(later)), column)
            << "the tetrimino moved with nothing held";
    }

  private:
    Capture DownInView() {
        TapDpad(*moves_pad_, 0, 1);
        TapDpad(*moves_pad_, 0, 1);
        const Capture c = Settle();
        if (screen::OccupiedCells(c).size() != 4) {
            throw std::runtime_error("the tetrimino is not in view");
        }
        return c;
    }

    PadGame* moves_game_ = nullptr;
    VirtualPad* moves_pad_ = nullptr;
};

}  // namespace e2e
