#include "framework/TCanvas.h"

#include <algorithm>
#include <utility>

#include "framework/TControl.h"

namespace fw {
namespace {

// Fills columns a..b (inclusive) of one row, clipped to 0..width - 1.
void Span(std::uint32_t* row, int width, int a, int b, std::uint32_t pixel) {
    a = std::max(a, 0);
    b = std::min(b, width - 1);
    if (a <= b) std::fill_n(row + a, b - a + 1, pixel);
}

}  // namespace

// The rectangle is painted row by row in one pass: each row is pen, or pen, brush and pen
// again. That gives the same pixels as filling the inside and then drawing the four sides,
// with a single write per pixel, which matters for a board of 200 small cells.
void TCanvas::Rectangle(int x1, int y1, int x2, int y2) {
    if (x2 < x1) std::swap(x1, x2);
    if (y2 < y1) std::swap(y1, y2);
    const int right = x2 - 1;   // column of the right outline
    const int bottom = y2 - 1;  // row of the bottom outline
    const int w = Pen.Width < 1 ? 1 : Pen.Width;
    const int lo = (w - 1) / 2;  // pen extent before the outline
    const int hi = w / 2;        // pen extent after it

    // Outer box covered by the pen, inner box left to the brush; both inclusive.
    const int outerLeft = x1 - lo, outerRight = right + hi;
    const int innerLeft = x1 + hi + 1, innerRight = right - lo - 1;
    const int innerTop = y1 + hi + 1, innerBottom = bottom - lo - 1;

    const std::uint32_t pen = PixelFromColor(Pen.Color);
    const std::uint32_t brush = PixelFromColor(Brush.Color);
    const int width = picture_.Width();
    const int firstRow = std::max(y1 - lo, 0);
    const int lastRow = std::min(bottom + hi, picture_.Height() - 1);
    for (int y = firstRow; y <= lastRow; ++y) {
        std::uint32_t* row = picture_.Row(y);
        if (y < innerTop || y > innerBottom || innerLeft > innerRight) {
            Span(row, width, outerLeft, outerRight, pen);
        } else {
            Span(row, width, outerLeft, innerLeft - 1, pen);
            Span(row, width, innerLeft, innerRight, brush);
            Span(row, width, innerRight + 1, outerRight, pen);
        }
    }
    owner_.Invalidate();
}

TColor TCanvas::Pixel(int x, int y) const {
    return ReadPixel(picture_, x, y);
}

}  // namespace fw
