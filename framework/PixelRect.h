#pragma once
#include <iosfwd>

namespace fw {

// A rectangle of pixels: left, top, width and height. The same shape serves a picture's clip
// rectangle and a window's place on the desktop (in device pixels).
struct PixelRect {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;

    bool Empty() const { return width <= 0 || height <= 0; }
    bool Contains(int x, int y) const {
        return left <= x && x < left + width && top <= y && y < top + height;
    }
    bool operator==(const PixelRect&) const = default;
};

// The overlap of two rectangles; empty (width or height 0) when they do not meet.
PixelRect Intersect(const PixelRect& a, const PixelRect& b);

// "{left, top, width x height}", for test messages.
std::ostream& operator<<(std::ostream& os, const PixelRect& r);

}  // namespace fw
