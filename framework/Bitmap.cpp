#include "framework/Bitmap.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "framework/Platform.h"

namespace fw {

Bitmap::Bitmap(int width, int height)
    : width_(std::max(width, 0)), height_(std::max(height, 0)), clip_{0, 0, width_, height_} {
    const std::size_t count = static_cast<std::size_t>(width_) * height_;
    owned_.reserve(count);
    PrepareFreshMemory(owned_.data(), count * sizeof(std::uint32_t));
    owned_.assign(count, 0u);
    pixels_ = owned_.data();
}

Bitmap::Bitmap(std::uint32_t* pixels, int width, int height)
    : width_(std::max(width, 0)),
      height_(std::max(height, 0)),
      pixels_(pixels),
      clip_{0, 0, width_, height_} {}

Bitmap::Bitmap(const Bitmap& other)
    : width_(other.width_),
      height_(other.height_),
      owned_(other.pixels_, other.pixels_ + static_cast<std::size_t>(width_) * height_),
      pixels_(owned_.data()),
      clip_(other.clip_) {}

Bitmap& Bitmap::operator=(const Bitmap& other) {
    if (this != &other) *this = Bitmap(other);
    return *this;
}

// A moved vector keeps its buffer, so the pointer stays valid; the source is left empty.
Bitmap::Bitmap(Bitmap&& other) noexcept
    : width_(std::exchange(other.width_, 0)),
      height_(std::exchange(other.height_, 0)),
      owned_(std::move(other.owned_)),
      pixels_(std::exchange(other.pixels_, nullptr)),
      clip_(std::exchange(other.clip_, PixelRect{})) {}

Bitmap& Bitmap::operator=(Bitmap&& other) noexcept {
    if (this != &other) {
        width_ = std::exchange(other.width_, 0);
        height_ = std::exchange(other.height_, 0);
        owned_ = std::move(other.owned_);
        other.owned_.clear();
        pixels_ = std::exchange(other.pixels_, nullptr);
        clip_ = std::exchange(other.clip_, PixelRect{});
    }
    return *this;
}

void Bitmap::SetClip(const PixelRect& r) {
    clip_ = Intersect(r, PixelRect{0, 0, width_, height_});
}

// Filled by hand rather than with a library fill: SDL 2.26's fill writes every row of 64 bytes
// or more with non-temporal stores, which bypass the cache that the next composition reads
// from, so each composition after a repaint would fetch those rows from memory again.
void FillRect(Bitmap& target, int x, int y, int w, int h, TColor color) {
    const PixelRect part = Intersect(PixelRect{x, y, w, h}, target.Clip());
    if (w <= 0 || h <= 0 || part.Empty()) return;
    const std::uint32_t pixel = PixelFromColor(color);
    // The first row is filled pixel by pixel, the others are copies of it, which the C library
    // does with the widest stores the processor has.
    std::uint32_t* first = target.Row(part.top) + part.left;
    std::fill_n(first, part.width, pixel);
    const std::size_t bytes = static_cast<std::size_t>(part.width) * 4;
    for (int i = 1; i < part.height; ++i) {
        std::memcpy(target.Row(part.top + i) + part.left, first, bytes);
    }
}

void CopyPixels(const Bitmap& source, int w, int h, Bitmap& target, int x, int y) {
    w = std::min(w, source.Width());
    h = std::min(h, source.Height());
    const PixelRect part = Intersect(PixelRect{x, y, w, h}, target.Clip());
    if (part.Empty()) return;
    const std::size_t bytes = static_cast<std::size_t>(part.width) * 4;
    for (int i = 0; i < part.height; ++i) {
        std::memcpy(target.Row(part.top + i) + part.left,
                    source.Row(part.top - y + i) + (part.left - x), bytes);
    }
}

TColor ReadPixel(const Bitmap& picture, int x, int y) {
    if (x < 0 || y < 0 || x >= picture.Width() || y >= picture.Height()) return 0;
    return ColorFromPixel(picture.Row(y)[x]);
}

}  // namespace fw
