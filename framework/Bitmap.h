#pragma once
#include <cstdint>
#include <vector>

#include "framework/Colors.h"
#include "framework/PixelRect.h"

namespace fw {

// A picture in memory: rows of 32-bit pixels 0xAARRGGBB, top row first, with no padding
// between rows. Frames and pictures leave the alpha byte unused; icons use it. Drawing is
// bounded by a clip rectangle, which starts as the whole picture.
class Bitmap {
  public:
    Bitmap() = default;
    // A picture of the given size with every pixel 0.
    Bitmap(int width, int height);
    // A picture over `pixels`, width x height of them without padding, which the caller owns
    // and keeps for the picture's life: a platform's window memory that a frame is composed
    // into in place. A copy of it owns its pixels.
    Bitmap(std::uint32_t* pixels, int width, int height);
    Bitmap(const Bitmap& other);
    Bitmap& operator=(const Bitmap& other);
    Bitmap(Bitmap&& other) noexcept;
    Bitmap& operator=(Bitmap&& other) noexcept;

    int Width() const { return width_; }
    int Height() const { return height_; }
    // Bytes from one row to the next.
    int Pitch() const { return width_ * 4; }
    std::uint32_t* Pixels() { return pixels_; }
    const std::uint32_t* Pixels() const { return pixels_; }
    std::uint32_t* Row(int y) { return pixels_ + static_cast<std::size_t>(y) * width_; }
    const std::uint32_t* Row(int y) const { return pixels_ + static_cast<std::size_t>(y) * width_; }

    const PixelRect& Clip() const { return clip_; }
    // Sets the clip rectangle to the part of `r` on the picture.
    void SetClip(const PixelRect& r);
    void ResetClip() { clip_ = PixelRect{0, 0, width_, height_}; }

  private:
    int width_ = 0;
    int height_ = 0;
    // The pixels: those of `owned_`, or the caller's.
    std::vector<std::uint32_t> owned_;
    std::uint32_t* pixels_ = nullptr;
    PixelRect clip_;
};

// The pixel value of a colour, with the alpha byte 0.
constexpr std::uint32_t PixelFromColor(TColor c) {
    return (static_cast<std::uint32_t>(GetRValue(c)) << 16) |
           (static_cast<std::uint32_t>(GetGValue(c)) << 8) |
           static_cast<std::uint32_t>(GetBValue(c));
}
constexpr TColor ColorFromPixel(std::uint32_t p) {
    return RGB(static_cast<int>((p >> 16) & 0xFF), static_cast<int>((p >> 8) & 0xFF),
               static_cast<int>(p & 0xFF));
}

// Fills a rectangle of `target`, clipped to its clip rectangle.
void FillRect(Bitmap& target, int x, int y, int w, int h, TColor color);
// Copies `source` (its top-left w x h part) to (x, y) on `target`, within the clip rectangle.
void CopyPixels(const Bitmap& source, int w, int h, Bitmap& target, int x, int y);
// The colour of one pixel; 0 outside the picture.
TColor ReadPixel(const Bitmap& picture, int x, int y);

}  // namespace fw
