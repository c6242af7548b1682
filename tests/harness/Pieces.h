#pragma once
#include <algorithm>
#include <chrono>
#include <optional>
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

inline int BottomRow(const Cells& cells) {
    int row = 0;
    for (const Cell& c : cells) row = std::max(row, c.row);
    return row;
}

// The columns the cells take, from the leftmost to the rightmost.
inline ColumnSpan ColumnsOf(const Cells& cells) {
    ColumnSpan span{kColumns + 1, 0};
    for (const Cell& c : cells) {
        span.first = std::min(span.first, c.col);
        span.last = std::max(span.last, c.col);
    }
    return span;
}

inline Cells Shifted(const Cells& cells, int cols, int rows) {
    Cells out;
    for (const Cell& c : cells) out.insert({c.col + cols, c.row + rows});
    return out;
}

// The cells whose centre lies outside `area`.
inline Cells Outside(const Cells& cells, const Rect& area) {
    Cells out;
    for (const Cell& c : cells) {
        if (!area.Contains(CellCentre(c))) out.insert(c);
    }
    return out;
}

// The shape alone: moved so that its leftmost column and top row are 0. A turn changes it for
// every tetrimino but the square O.
inline Cells ShapeOf(const Cells& cells) {
    return Shifted(cells, -LeftColumn(cells), -TopRow(cells));
}

inline bool IsSquare(const Cells& cells) {
    return ShapeOf(cells) == Cells{{0, 0}, {0, 1}, {1, 0}, {1, 1}};
}

// The shape of `cells` turned a quarter clockwise on the screen, where rows grow downwards
// (right becomes down): Up's way.
inline Cells TurnedClockwise(const Cells& cells) {
    Cells out;
    for (const Cell& c : cells) out.insert({-c.row, c.col});
    return ShapeOf(out);
}

// The shape of `cells` turned a quarter anticlockwise, Ctrl's way.
inline Cells TurnedAnticlockwise(const Cells& cells) {
    Cells out;
    for (const Cell& c : cells) out.insert({c.row, -c.col});
    return ShapeOf(out);
}

// How many quarter turns anticlockwise lead from the shape of `from` to that of `to`: 0 to 3, or
// nothing when none does.
inline std::optional<int> TurnsBetween(const Cells& from, const Cells& to) {
    Cells shape = ShapeOf(from);
    for (int turns = 0; turns < 4; ++turns) {
        if (shape == ShapeOf(to)) return turns;
        shape = TurnedAnticlockwise(shape);
    }
    return std::nullopt;
}

// Whether each of the four orientations of the tetrimino shows a shape of its own (T, J and L):
// then a picture tells how many turns, up to three, came since the one before.
inline bool HasFourOrientations(const Cells& cells) {
    const Cells once = TurnedAnticlockwise(ShapeOf(cells));
    const Cells twice = TurnedAnticlockwise(once);
    return once != ShapeOf(cells) && twice != ShapeOf(cells) && twice != once;
}

// The most turns a held turn key can make within `window`: the press's own, and one per repeat
// when the repeats come no sooner than `delayMs` after the press and `intervalMs` after each
// other. A window from the press's sending to the picture that shows its release handled holds
// the whole hold as the game saw it, however late the game ran, so the bound holds under any
// load; a late game makes fewer turns, never more.
inline int MostTurnsWithin(std::chrono::milliseconds window, int delayMs, int intervalMs) {
    const auto ms = static_cast<int>(window.count());
    return ms < delayMs ? 1 : 2 + (ms - delayMs) / intervalMs;
}

}  // namespace e2e::screen
