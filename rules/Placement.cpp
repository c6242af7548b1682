#include "rules/GameState.h"
#include "ui/Unit1.h"

// The placement test: the one gate through which the falling tetrimino's cells change.
// Accepted cells are stored in the order given. ttmFree ends as 0 exactly when the
// examination stopped at a cell below the floor or on a locked cell.
void TForm1::setTetriminoPos(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2,
                             std::int32_t x3, std::int32_t y3, std::int32_t x4, std::int32_t y4) {
    const Cell cells[4] = {{x1, y1}, {x2, y2}, {x3, y3}, {x4, y4}};
    game.ttmFree = 1;
    bool accepted = true;
    for (const Cell& c : cells) {
        const bool columnOnBoard = c.x >= 1 && c.x <= kColumns;
        if (c.y <= 0) {
            // Above the board: allowed only over a free top cell; the examination goes on.
            if (!columnOnBoard || game.cellAt(c.x, 1) == 1) accepted = false;
            continue;
        }
        if (!columnOnBoard) {
            accepted = false;
            break;
        }
        if (c.y > kRows || game.cellAt(c.x, c.y) == 1) {
            accepted = false;
            game.ttmFree = 0;
            break;
        }
    }
    if (!accepted) return;
    for (int i = 0; i < 4; ++i) game.ttmPos[i] = cells[i];
    if (ttm_move_max->Enabled()) setTimer("ttm_move");
}

// Shifts the falling tetrimino one cell in the named direction, redraws, and starts the lock
// delay when the move was stopped by the floor or a locked cell.
void TForm1::moveTetrimino(const std::string& direction) {
    Cell p[4];
    for (int i = 0; i < 4; ++i) p[i] = game.ttmPos[i];
    int dx = 0;
    int dy = 0;
    if (direction == "down") dy = 1;
    if (direction == "left") dx = -1;
    if (direction == "right") dx = 1;
    for (Cell& c : p) {
        c.x += dx;
        c.y += dy;
    }
    setTetriminoPos(p[0].x, p[0].y, p[1].x, p[1].y, p[2].x, p[2].y, p[3].x, p[3].y);
    drawTetrimino();
    if (game.ttmFree == 0) {
        setTimer("ttm_move_max");
        setTimer("ttm_move");
    }
}
