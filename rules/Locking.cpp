#include "framework/Text.h"
#include "rules/GameState.h"
#include "rules/Levels.h"
#include "ui/Unit1.h"

namespace {

constexpr Cell kGameOverCells[4] = {{5, 1}, {6, 1}, {5, 2}, {6, 2}};

bool RowFull(int y) {
    for (int x = 1; x <= kColumns; ++x) {
        if (game.cellAt(x, y) == 0) return false;
    }
    return true;
}

// Removes row n: every row above moves down one, and row 1 comes in empty and white.
void RemoveRow(int n) {
    for (int y = n; y >= 2; --y) {
        for (int x = 1; x <= kColumns; ++x) {
            game.cellAt(x, y) = game.cellAt(x, y - 1);
            game.colorAt(x, y) = game.colorAt(x, y - 1);
        }
    }
    for (int x = 1; x <= kColumns; ++x) {
        game.cellAt(x, 1) = 0;
        game.colorAt(x, 1) = fw::clWhite;
    }
}

}  // namespace

// Locks the falling tetrimino where it stands, clears full rows, and either brings the next
// tetrimino or ends the game. Cells above the board have no place in it and are not written.
void TForm1::updateMatrix() {
    for (const Cell& c : game.ttmPos) {
        if (!OnBoard(c.x, c.y)) continue;
        game.cellAt(c.x, c.y) = 1;
        game.colorAt(c.x, c.y) = game.ttmColor;
    }
    game.ttmType = 0;
    game.ttmTurn = 0;
    ttm_fall->SetEnabled(false);
    ttm_move->SetEnabled(false);
    ttm_move_max->SetEnabled(false);
    clearLines();
    for (const Cell& c : kGameOverCells) {
        if (game.cellAt(c.x, c.y) == 1) {
            game.gameOn = 0;
            endGame();
            return;
        }
    }
    createTetrimino();
}

// Removes the full rows, decided once from the top down, and counts them.
void TForm1::clearLines() {
    int full[kRows];
    int count = 0;
    for (int y = 1; y <= kRows; ++y) {
        if (RowFull(y)) full[count++] = y;
    }
    for (int i = 0; i < count; ++i) {
        RemoveRow(full[i]);
        game.levelLines += 1;
        game.totalLines += 1;
    }
    levelUp();
}

// Advances the level when its goal is reached (at most once per lock), with faster gravity,
// a shorter lock delay and a new background; always shows the rows still needed.
void TForm1::levelUp() {
    if (game.levelGoal - game.levelLines <= 0) {
        game.levelLines -= game.levelGoal;
        game.levelGoal = NextLevelGoal(game.levelGoal);
        ttm_fall->SetInterval(NextGravityInterval(ttm_fall->Interval()));
        ttm_move->SetInterval(NextLockDelayInterval(ttm_move->Interval()));
        game.level += 1;
        current_level->SetCaption(fw::IntToStr(game.level));
        appBg(1);
    }
    next_level->SetCaption(fw::IntToStr(game.levelGoal - game.levelLines));
    sayPanels();
}
