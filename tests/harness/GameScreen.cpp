/*
 * Reads the state of the game back from a captured picture by comparing pixels with the colours
 * the game draws in. Board cells are judged by one pixel at their centre, while the message box
 * and its text lines are measured from runs of grey and dark pixels. The functions share no state,
 * so each result describes just the capture passed in.
 */
#include "harness/GameScreen.h"

#include <algorithm>

namespace e2e::screen {

std::set<Cell> OccupiedCells(const Capture& c, const std::optional<Rect>& hidden) {
    std::set<Cell> cells;
    for (int col = 1; col <= kColumns; ++col) {
        for (int row = 1; row <= kRows; ++row) {
            const Point p = CellCentre({col, row});
            // A covered cell is left out of the result, just like an empty one.
            if (hidden && hidden->Contains(p)) continue;
            const Rgb colour = At(c, p);
            if (colour != kFillColour && colour != kGuideColour) cells.insert({col, row});
        }
    }
    return cells;
}

std::optional<ColumnSpan> GuideBand(const Capture& c) {
    std::optional<ColumnSpan> band;
    for (int col = 1; col <= kColumns; ++col) {
        for (int row = 1; row <= kRows; ++row) {
            if (At(c, CellCentre({col, row})) != kGuideColour) continue;
            if (!band) band = ColumnSpan{col, col};
            // Columns rise, so the last match wins and gaps are included: guides in columns 4 and
            // 6 give the span 4 to 6.
            band->last = col;
            break;
        }
    }
    return band;
}

std::optional<Rect> FindMessageBox(const Capture& c, int centreX) {
    // A row of the top or bottom margin is grey across the whole box; rows through the text
    // may not be grey at the centre column at all.
    std::optional<Rect> box;
    for (int y = 0; y < c.height; ++y) {
        if (c.At(centreX, y) != kMessageGrey) continue;
        int left = centreX;
        int right = centreX;
        while (left > 0 && c.At(left - 1, y) == kMessageGrey) --left;
        while (right + 1 < c.width && c.At(right + 1, y) == kMessageGrey) ++right;
        // Text beside the centre cuts the grey run short; such a row must not set the box's left
        // edge and width.
        if (right - left + 1 <= 2 * kMessageMargin) continue;
        if (!box) box = Rect{left, y, right - left + 1, 1};
        // Skipped rows in between still count: wide rows first at 100 and last at 159 give a
        // height of 60.
        box->height = y - box->top + 1;
    }
    return box;
}

std::vector<Rect> TextLines(const Capture& c, const Rect& box) {
    std::vector<Rect> lines;
    bool inLine = false;
    for (int y = box.top; y <= box.Bottom(); ++y) {
        int first = -1;
        int last = -1;
        for (int x = box.left; x <= box.Right(); ++x) {
            if (!IsDark(c.At(x, y))) continue;
            if (first < 0) first = x;
            last = x;
        }
        if (first < 0) {
            inLine = false;
            continue;
        }
        if (!inLine) {
            lines.push_back(Rect{first, y, last - first + 1, 1});
            inLine = true;
            continue;
        }
        Rect& line = lines.back();
        // Taken before `left` moves, since the right edge depends on it. A line spanning 10 to 19
        // that meets a row spanning 8 to 15 becomes left 8, width 12.
        const int right = std::max(line.Right(), last);
        line.left = std::min(line.left, first);
        line.width = right - line.left + 1;
        line.height = y - line.top + 1;
    }
    return lines;
}

bool BoardIsPainted(const Capture& c) {
    for (int x : {2, kBoardWidth / 2, kBoardWidth - 1}) {
        const Point p = BoardPixel(x, kBoardHeight - 1);
        if (At(c, p) != kFrameColour) return false;
    }
    return true;
}

}  // namespace e2e::screen
