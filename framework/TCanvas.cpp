#include "framework/TCanvas.h"

#include <SDL.h>

#include <utility>

#include "framework/TControl.h"

namespace fw {

void TCanvas::Rectangle(int x1, int y1, int x2, int y2) {
    if (x2 < x1) std::swap(x1, x2);
    if (y2 < y1) std::swap(y1, y2);
    const int right = x2 - 1;   // column of the right outline
    const int bottom = y2 - 1;  // row of the bottom outline
    const int w = Pen.Width < 1 ? 1 : Pen.Width;
    const int lo = (w - 1) / 2;  // pen extent before the outline
    const int hi = w / 2;        // pen extent after it

    const int outerX = x1 - lo;
    const int outerY = y1 - lo;
    const int outerW = right + hi - outerX + 1;
    const int outerH = bottom + hi - outerY + 1;
    if (Pen.Color == Brush.Color) {
        // Outline and inside look the same: one fill does both.
        FillRect(surface_, outerX, outerY, outerW, outerH, Pen.Color);
    } else {
        FillRect(surface_, x1 + 1, y1 + 1, right - x1 - 1, bottom - y1 - 1, Brush.Color);
        FillRect(surface_, outerX, outerY, outerW, w, Pen.Color);       // top
        FillRect(surface_, outerX, bottom - lo, outerW, w, Pen.Color);  // bottom
        FillRect(surface_, outerX, outerY, w, outerH, Pen.Color);       // left
        FillRect(surface_, right - lo, outerY, w, outerH, Pen.Color);   // right
    }
    owner_.Invalidate();
}

TColor TCanvas::Pixel(int x, int y) const {
    return ReadPixel(surface_, x, y);
}

}  // namespace fw
