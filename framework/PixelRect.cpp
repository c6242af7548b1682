/*
 * Intersects rectangles by comparing their edges, and prints them.
 */
#include "framework/PixelRect.h"

#include <algorithm>
#include <ostream>

namespace fw {

PixelRect Intersect(const PixelRect& a, const PixelRect& b) {
    const int left = std::max(a.left, b.left);
    const int top = std::max(a.top, b.top);
    const int right = std::min(a.left + a.width, b.left + b.width);
    const int bottom = std::min(a.top + a.height, b.top + b.height);
    // Rectangles that only touch do not overlap: columns 0 to 9 against a left edge of 10 give
    // right = left = 10. Returning zero sizes keeps negative ones from callers.
    if (right <= left || bottom <= top) return PixelRect{left, top, 0, 0};
    return PixelRect{left, top, right - left, bottom - top};
}

std::ostream& operator<<(std::ostream& os, const PixelRect& r) {
    return os << '{' << r.left << ", " << r.top << ", " << r.width << " x " << r.height << '}';
}

}  // namespace fw
