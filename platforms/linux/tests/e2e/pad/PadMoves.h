#pragma once
#include <chrono>
#include <stdexcept>
#include <string>

#include "PadGame.h"
#include "harness/GameScreen.h"
#include "harness/Pieces.h"
#include "harness/VirtualPad.h"

// Steps of play through a virtual pad, read from the game's frames. The pad's reports reach the
// game in the order sent, so a picture that shows the effect of a press shows that of every
// press before it; the keyboard's keys come another way, in no order with the pad's.
namespace e2e {

inline int BottomRow(const screen::Cells& cells) {
    int row = 0;
    for (const screen::Cell& c : cells) row = std::max(row, c.row);
    return row;
}

inline screen::Cells Shifted(const screen::Cells& cells, int cols, int rows) {
    screen::Cells out;
    for (const screen::Cell& c : cells) out.insert({c.col + cols, c.row + rows});
    return out;
}

inline screen::Cells TurnedClockwise(const screen::Cells& cells) {
    return screen::TurnedAnticlockwise(
        screen::TurnedAnticlockwise(screen::TurnedAnticlockwise(cells)));
}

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

    template <class Condition>
    Capture Await(const char* what, Condition condition) {
        auto c = moves_game_->WaitFor(condition);
        if (!c) throw std::runtime_error(std::string("the window never showed ") + what);
        return *c;
    }

    // Start begins a game from the start screen. Held until the game shows it, so that a press
    // sent as SDL opens the pad still counts: SDL reads the buttons held as it opens a pad.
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
            return cells.size() == 4 && BottomRow(cells) >= BottomRow(now) + 2;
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
