#include "framework/WindowPlacement.h"

#include <algorithm>
#include <cmath>

namespace fw {

namespace {

// The start of a span of `length` placed at `start`, moved as little as possible to lie
// within [areaStart, areaStart + areaLength); a span longer than the area starts at its start.
int FitSpan(int start, int length, int areaStart, int areaLength) {
    if (length >= areaLength) return areaStart;
    return std::clamp(start, areaStart, areaStart + areaLength - length);
}

}  // namespace

PixelRect FitToWorkArea(const PixelRect& window, const PixelRect& workArea) {
    if (workArea.width <= 0 || workArea.height <= 0) return window;
    return PixelRect{FitSpan(window.left, window.width, workArea.left, workArea.width),
                     FitSpan(window.top, window.height, workArea.top, workArea.height),
                     window.width, window.height};
}

int ScaleFromDpi(double dpi) {
    // 16 times the base density is far beyond any real screen: such a value is a misreading.
    if (!std::isfinite(dpi) || dpi < 192.0 || dpi >= 96.0 * 17) return 1;
    return static_cast<int>(std::floor(dpi / 96.0));
}

}  // namespace fw
