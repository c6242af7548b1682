#pragma once
#include <compare>
#include <optional>
#include <set>
#include <vector>

#include "harness/Capture.h"

// What a player sees of the game, read from a capture of the window's client area: the
// geometry of the board and the message box, and the colours that mark them.
namespace e2e::screen {

constexpr int kClientWidth = 466;
constexpr int kClientHeight = 566;

// The board image lies at (30, 30) of the client area and is 256 x 506 pixels; its 10 x 20
// cells lie on a pitch of 25 pixels, 3 pixels in from the image's left and top edges.
constexpr int kBoardLeft = 30;
constexpr int kBoardTop = 30;
constexpr int kBoardWidth = 256;
constexpr int kBoardHeight = 506;
constexpr int kColumns = 10;
constexpr int kRows = 20;
constexpr int kCellPitch = 25;
constexpr int kGridInset = 3;

constexpr Rgb kFrameColour{230, 195, 55};
constexpr Rgb kFillColour{255, 241, 184};
constexpr Rgb kGuideColour{255, 190, 114};
constexpr Rgb kMessageGrey{197, 197, 197};

// The message box is centred on this point of the client area, its text 20 pixels inside.
constexpr int kMessageCentreX = 237;
constexpr int kMessageCentreY = 300;
constexpr int kMessageMargin = 20;

struct Point {
    int x = 0;
    int y = 0;
};

struct Rect {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;

    int Right() const { return left + width - 1; }
    int Bottom() const { return top + height - 1; }
    bool Contains(Point p) const {
        return p.x >= left && p.x <= Right() && p.y >= top && p.y <= Bottom();
    }
};

// A board cell: columns 1..10 from the left, rows 1..20 from the top.
struct Cell {
    int col = 0;
    int row = 0;
    friend auto operator<=>(const Cell&, const Cell&) = default;
};

// Client position of pixel (x, y) of the board image.
inline Point BoardPixel(int x, int y) {
    return {kBoardLeft + x, kBoardTop + y};
}
// Client position of a pixel well inside cell `c`, clear of its outline.
inline Point CellCentre(Cell c) {
    return BoardPixel((c.col - 1) * kCellPitch + kGridInset + 12,
                      (c.row - 1) * kCellPitch + kGridInset + 12);
}

inline Rgb At(const Capture& c, Point p) {
    return c.At(p.x, p.y);
}

// The cells that show a tetrimino, falling or locked: those whose inside is neither the
// board's fill nor the guide band. Cells whose centre lies in `hidden` are left out.
std::set<Cell> OccupiedCells(const Capture& c, const std::optional<Rect>& hidden = std::nullopt);

// The columns of the guide band: those in which some cell shows the guide colour.
struct ColumnSpan {
    int first = 0;
    int last = 0;
    int Width() const { return last - first + 1; }
    friend bool operator==(const ColumnSpan&, const ColumnSpan&) = default;
};
std::optional<ColumnSpan> GuideBand(const Capture& c);

// The grey message box, found from its margin rows through the column `centreX`: the window's
// centre unless the window was made larger.
std::optional<Rect> FindMessageBox(const Capture& c, int centreX = kMessageCentreX);

// The lines of dark text inside `box`, top to bottom: each the bounding box of the dark pixels
// of a run of rows separated from the next by rows without any.
std::vector<Rect> TextLines(const Capture& c, const Rect& box);

// A pixel of text: dark in every component.
inline bool IsDark(Rgb p) {
    return p.r < 100 && p.g < 100 && p.b < 100;
}

// Whether the window shows a painted board: its frame's bottom edge is in place.
bool BoardIsPainted(const Capture& c);

}  // namespace e2e::screen
