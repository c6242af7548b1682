#pragma once
#include <cstdint>
#include <vector>

#include "framework/Colors.h"
#include "framework/Text.h"

namespace fw {

// A line of text held as its glyphs' coverage (0 to 255 per pixel) and drawn in one colour:
// for text engines whose renderer gives coverage rather than coloured pixels.
class CoverageLine final : public RenderedLine {
  public:
    CoverageLine(int width, int height, std::vector<std::uint8_t> coverage, TColor color);

    int Width() const override { return width_; }
    int Height() const override { return height_; }
    void DrawOnto(Bitmap& target, int x, int y) const override;

  private:
    int width_;
    int height_;
    std::vector<std::uint8_t> coverage_;  // rows of width_ bytes, top row first
    TColor color_;
};

}  // namespace fw
