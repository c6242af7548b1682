#pragma once
#include <cstdint>
#include <vector>

#include "framework/Bitmap.h"
#include "framework/PixelRect.h"

namespace fw {

// What the page's canvas shows, kept as the canvas takes it (R, G, B, A bytes), so that each
// frame puts on the canvas only the rectangle that changed: at 1 ms gravity only the falling
// tetrimino's columns change between frames, and the page's thread copies only those.
class CanvasCopy {
  public:
    // Takes in a frame; returns the rectangle of it that differs from what the canvas shows:
    // all of it after a change of size or after Forget(), none when nothing changed.
    PixelRect Update(const Bitmap& frame);
    // The canvas lost what it showed (its size was set, the browser dropped its contents).
    void Forget() { known_ = false; }

    const std::uint8_t* Bytes() const {
        return reinterpret_cast<const std::uint8_t*>(pixels_.data());
    }
    int Width() const { return width_; }
    int Height() const { return height_; }

  private:
    std::vector<std::uint32_t> pixels_;
    int width_ = 0;
    int height_ = 0;
    bool known_ = false;
};

}  // namespace fw
