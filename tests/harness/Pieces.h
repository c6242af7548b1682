#pragma once
#include <algorithm>
#include <set>

#include "harness/GameScreen.h"

// The falling tetrimino as the board shows it: where it is and what shape it has.
namespace e2e::screen {

using Cells = std::set<Cell>;

inline int LeftColumn(const Cells& cells) {
    int col = kColumns + 1;
    for (const Cell& c : cells) col = std::min(col, c.col);
    return col;
}

inline int TopRow(const Cells& cells) {
    int row = kRows + 1;
    for (const Cell& c : cells) row = std::min(row, c.row);
    return row;
}

// The shape alone: moved so that its leftmost column and top row are 0. A turn changes it for
// every tetrimino but the square O.
inline Cells ShapeOf(const Cells& cells) {
    Cells out;
    const int left = LeftColumn(cells);
    const int top = TopRow(cells);
    for (const Cell& c : cells) out.insert({c.col - left, c.row - top});
    return out;
}

inline bool IsSquare(const Cells& cells) {
    return ShapeOf(cells) == Cells{{0, 0}, {0, 1}, {1, 0}, {1, 1}};
}

}  // namespace e2e::screen
