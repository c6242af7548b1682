#include <algorithm>

#include "framework/Random.h"
#include "rules/Catalogue.h"
#include "rules/GameState.h"
#include "ui/Unit1.h"

namespace {

// Occupancy as the lift search reads it: places off the board hold no locked cell.
bool Occupied(std::int32_t x, std::int32_t y) {
    return OnBoard(x, y) && game.cellAt(x, y) == 1;
}

// The base point of the current shape, found again from its cells.
Cell BasePoint(const TetriminoType& type) {
    const Cell& c1 = game.ttmPos[0];
    const Cell& c2 = game.ttmPos[1];
    switch (type.baseRule) {
        case BaseRule::FromCell1:
            return {c1.x - 1, c1.y - 1};
        case BaseRule::FromTurnOffset:
            if (game.ttmTurn >= 1 && game.ttmTurn <= 4) {
                const Cell& off = type.shapes[game.ttmTurn - 1][0];
                return {c1.x - off.x, c1.y - off.y};
            }
            return {c2.x - 2, c2.y - 2};
        case BaseRule::FromCell2:
            break;
    }
    return {c2.x - 2, c2.y - 2};
}

}  // namespace

void TForm1::turnTetrimino(const std::string& direction) {
    std::int32_t state = 1;
    if (direction == "left") state = game.ttmTurn - 1;
    if (direction == "right") state = game.ttmTurn + 1;
    if (state < 1) state = 4;
    if (state > 4) state = 1;
    setTetriminoTurn(state);
}

// Builds the cells of turn state `state` around the current position, kicks them back inside
// the side walls and lifts them out of the floor or off locked cells, then tests the placement.
void TForm1::setTetriminoTurn(std::int32_t state) {
    // Without a falling tetrimino there is no shape to turn.
    if (game.ttmType < 1 || game.ttmType > kTypeCount || state < 1 || state > 4) return;
    const TetriminoType& type = TypeOf(game.ttmType);
    const Cell base = BasePoint(type);
    Cell cells[4];
    for (int i = 0; i < 4; ++i) {
        const Cell& off = type.shapes[state - 1][i];
        cells[i] = {base.x + off.x, base.y + off.y};
    }

    std::int32_t h = 0;  // columns to the right
    std::int32_t v = 0;  // rows upward; never shrinks
    for (const Cell& c : cells) {
        if (c.x < 1) {
            h = std::max(h, 1 - c.x);
        } else if (c.x > kColumns) {
            h = std::min(h, kColumns - c.x);
        }
        if (c.y < 1) continue;
        if (c.y > kRows) {
            v = std::max(v, c.y - kRows);
        } else if (Occupied(c.x, c.y)) {
            for (std::int32_t g = 1; g <= 3; ++g) {
                if (!Occupied(c.x, c.y - g) && g > v) {
                    v = g;
                    break;
                }
            }
        }
    }
    if (h != 0 || v != 0) {
        for (Cell& c : cells) {
            c.x += h;
            c.y -= v;
        }
    }

    game.ttmTurn = state;
    setTetriminoPos(cells[0].x, cells[0].y, cells[1].x, cells[1].y, cells[2].x, cells[2].y,
                    cells[3].x, cells[3].y);
    drawTetrimino();
}

// Brings a new tetrimino of a random type to the top of the board, in turn state 1.
void TForm1::createTetrimino() {
    if (game.ttmType != 0) return;
    ttm_move->SetEnabled(false);
    ttm_move_max->SetEnabled(false);
    ttm_fall->SetEnabled(true);
    game.ttmType = fw::RandomBelow(kTypeCount) + 1;
    game.ttmTurn = 1;
    game.ttmFree = 1;
    const TetriminoType& type = TypeOf(game.ttmType);
    game.ttmColor = type.color;
    const std::int32_t x = type.spawnColumn;
    setTetriminoPos(x, 1, x, 1, x, 1, x, 1);
    setTetriminoTurn(1);
}
