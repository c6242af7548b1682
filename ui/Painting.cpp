#include <algorithm>

#include "framework/Random.h"
#include "rules/GameState.h"
#include "ui/Unit1.h"

namespace {

constexpr int kCellPitch = 25;
constexpr int kBoardInset = 3;

struct Rect {
    int x1, y1, x2, y2;
};

// The rectangle of cell (x, y) on the board image. Neighbouring cells share their outline:
// every left edge but column 1's, and every top edge, moves one pixel up or left.
Rect CellRect(int x, int y) {
    Rect r{(x - 1) * kCellPitch + kBoardInset, (y - 1) * kCellPitch + kBoardInset, 0, 0};
    r.x2 = r.x1 + kCellPitch;
    r.y2 = r.y1 + kCellPitch;
    if (r.x1 != kBoardInset) r.x1 -= 1;
    if (r.y1 != 0) r.y1 -= 1;
    return r;
}

void Draw(fw::TCanvas& c, const Rect& r) {
    c.Rectangle(r.x1, r.y1, r.x2, r.y2);
}

}  // namespace

// The board: fill and frame, the guide band behind the falling tetrimino's columns, and every
// locked cell.
void TForm1::drawMatrix() {
    fw::TCanvas& c = matrix->Canvas();
    c.Pen.Color = game.matrixBorderColor;
    c.Pen.Width = 3;
    c.Brush.Color = game.matrixBgColor;
    c.Rectangle(0, 0, matrix->Width(), matrix->Height());

    int minX = 10;
    int maxX = 0;
    for (const Cell& cell : game.ttmPos) {
        minX = std::min(minX, cell.x);
        maxX = std::max(maxX, cell.x);
    }
    c.Pen.Color = game.guideBorderColor;
    c.Pen.Width = 1;
    c.Brush.Color = game.guideColor;
    Rect band = CellRect(minX, 1);
    band.x2 = maxX * kCellPitch + kBoardInset;
    band.y2 = kRows * kCellPitch + kBoardInset;
    Draw(c, band);

    for (int x = 1; x <= kColumns; ++x) {
        for (int y = 1; y <= kRows; ++y) {
            if (game.cellAt(x, y) != 1) continue;
            c.Pen.Color = fw::clBlack;
            c.Pen.Width = 1;
            c.Brush.Color = game.colorAt(x, y);
            Draw(c, CellRect(x, y));
        }
    }
}

// The board again, then the four cells of the falling tetrimino over it, wherever they are.
void TForm1::drawTetrimino() {
    drawMatrix();
    fw::TCanvas& c = matrix->Canvas();
    c.Pen.Color = fw::clBlack;
    c.Pen.Width = 1;
    c.Brush.Color = game.ttmColor;
    for (const Cell& cell : game.ttmPos) Draw(c, CellRect(cell.x, cell.y));
}

// The background: 100 stripes darkening downwards from the base colour, picked anew when asked
// for; then the board, and the falling tetrimino while a game runs.
void TForm1::appBg(std::uint8_t newColour) {
    if (newColour == 1) {
        game.bgRed = fw::RandomBelow(255);
        game.bgGreen = fw::RandomBelow(255);
        game.bgBlue = fw::RandomBelow(255);
    }
    int r = game.bgRed;
    int g = game.bgGreen;
    int b = game.bgBlue;
    const int stripe = app_bg->Height() / 100;
    fw::TCanvas& c = app_bg->Canvas();
    for (int i = 1; i <= 100; ++i) {
        if (r > 0) --r;
        if (g > 0) --g;
        if (b > 0) --b;
        c.Pen.Width = 1;
        c.Pen.Color = fw::RGB(r, g, b);
        c.Brush.Color = fw::RGB(r, g, b);
        c.Rectangle(0, (i - 1) * stripe, app_bg->Width(), i * stripe);
    }
    drawMatrix();
    if (game.gameOn == 1) drawTetrimino();
}
