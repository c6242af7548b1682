#pragma once
// The game in play for the repaint benchmarks, on the headless backend and a manual clock.
#include <cstddef>
#include <memory>

#include "framework/Application.h"
#include "framework/TControl.h"
#include "framework/TTimer.h"
#include "platforms/headless/HeadlessGame.h"
#include "rules/GameState.h"
#include "ui/Unit1.h"

namespace repaintbench {

struct Game {
    HeadlessGame session;
    fw::Application& app = session.App();
    Game() {
        // A game in play: a half-filled board and a falling tetrimino.
        std::uint16_t enter = fw::VK_RETURN;
        Form1->catchKey(Form1, enter, 0);
        for (int x = 1; x <= kColumns; ++x) {
            for (int y = 11; y <= kRows; ++y) {
                if ((x + y) % 7 == 0) continue;
                game.cellAt(x, y) = 1;
                game.colorAt(x, y) = fw::RGB(55, 109, 230);
            }
        }
    }
    // Level 13, as a game that got there has it: 1 ms gravity and a 200 ms lock delay.
    void AtLevel13() {
        game.level = 13;
        game.levelGoal = 316;
        game.totalLines = 634;
        Form1->ttm_fall->SetInterval(1);
        Form1->ttm_move->SetInterval(200);
    }
};

inline std::size_t PictureBytes(fw::TImage* image) {
    const fw::Bitmap& b = image->Canvas().Picture();
    return static_cast<std::size_t>(b.Pitch()) * static_cast<std::size_t>(b.Height());
}

// A picture the size of the board.
inline fw::Bitmap BoardSizedPicture() {
    const fw::Bitmap& board = Form1->matrix->Canvas().Picture();
    return fw::Bitmap(board.Width(), board.Height());
}

}  // namespace repaintbench
