/*
 * Converts each frame to the canvas's byte order and compares it with the copy kept from the frame
 * before, writing the differences into the copy as it finds them. The rectangle returned encloses
 * all of those differences, so it may also cover unchanged pixels.
 */
#include "platforms/web/CanvasCopy.h"

#include <algorithm>

namespace fw {
namespace {

// A frame pixel (0x..RRGGBB) as the canvas's bytes R, G, B, A read as one little-endian word.
std::uint32_t CanvasWord(std::uint32_t pixel) {
    // 0x00112233 becomes 0xFF332211, in memory the bytes 11 22 33 FF.
    return 0xFF000000u | ((pixel & 0xFFu) << 16) | (pixel & 0xFF00u) | ((pixel >> 16) & 0xFFu);
}

}  // namespace

PixelRect CanvasCopy::Update(const Bitmap& frame) {
    const int width = frame.Width();
    const int height = frame.Height();
    if (width != width_ || height != height_) {
        width_ = width;
        height_ = height;
        // Zero matches no converted pixel, whose alpha is always 0xFF.
        pixels_.assign(static_cast<std::size_t>(width) * height, 0);
        known_ = false;
    }
    int left = width, right = -1, top = height, bottom = -1;
    for (int y = 0; y < height; ++y) {
        const std::uint32_t* from = frame.Row(y);
        std::uint32_t* to = pixels_.data() + static_cast<std::size_t>(y) * width;
        int first = -1, last = -1;
        for (int x = 0; x < width; ++x) {
            const std::uint32_t word = CanvasWord(from[x]);
            if (word == to[x]) continue;
            to[x] = word;
            if (first < 0) first = x;
            last = x;
        }
        if (first < 0) continue;
        left = std::min(left, first);
        right = std::max(right, last);
        top = std::min(top, y);
        bottom = y;
    }
    // Tested after the loop, so that the copy is up to date even when the whole frame is returned.
    if (!known_) {
        known_ = true;
        return PixelRect{0, 0, width, height};
    }
    if (bottom < 0) return PixelRect{};
    // Both edges are inclusive: columns 3 to 5 are 3 wide.
    return PixelRect{left, top, right - left + 1, bottom - top + 1};
}

}  // namespace fw
