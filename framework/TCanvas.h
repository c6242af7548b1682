#pragma once
#include "framework/Bitmap.h"
#include "framework/Colors.h"

namespace fw {

struct TPen {
    TColor Color = clBlack;
    int Width = 1;
};

struct TBrush {
    TColor Color = clWhite;
};

// Drawing surface of an image: a pen, a brush and rectangles on an off-screen picture.
class TCanvas {
  public:
    TCanvas(Bitmap& picture, class TControl& owner) : picture_(picture), owner_(owner) {}

    TPen Pen;
    TBrush Brush;

    // Outlines the rectangle with the pen and fills its inside with the brush. Right and
    // bottom are exclusive: a one-pixel outline lies on columns X1 and X2 - 1 and rows Y1 and
    // Y2 - 1; a wider pen is centred on that outline. Anything off the picture is clipped.
    void Rectangle(int x1, int y1, int x2, int y2);

    // The colour of one pixel of the picture (0 outside it).
    TColor Pixel(int x, int y) const;

    const Bitmap& Picture() const { return picture_; }

  private:
    Bitmap& picture_;
    TControl& owner_;
};

}  // namespace fw
