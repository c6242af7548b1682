/*
 * Paints a stored coverage map in one colour onto a bitmap, pixel by pixel. The constructor fixes
 * the buffer's size, DrawOnto relies on that size when it indexes, and Blend mixes one colour
 * channel at a time.
 */
#include "framework/CoverageLine.h"

#include <algorithm>
#include <utility>

#include "framework/Bitmap.h"

namespace fw {
namespace {

// One channel of `under` blended toward `over` by a coverage of `a` / 255, rounded.
std::uint32_t Blend(std::uint32_t under, std::uint32_t over, std::uint32_t a) {
    // Adding 127 rounds to the nearest value: 0 blended toward 255 at 128 gives 32767 / 255 = 128.
    return (under * (255 - a) + over * a + 127) / 255;
}

}  // namespace

CoverageLine::CoverageLine(int width, int height, std::vector<std::uint8_t> coverage, TColor color)
    : width_(width), height_(height), coverage_(std::move(coverage)), color_(color) {
    // Bytes missing from a short buffer become 0, which draws nothing; a negative size counts as
    // 0.
    coverage_.resize(static_cast<std::size_t>(std::max(width_, 0)) * std::max(height_, 0));
}

void CoverageLine::DrawOnto(Bitmap& target, int x, int y) const {
    const PixelRect area = Intersect(target.Clip(), PixelRect{x, y, width_, height_});
    if (area.Empty()) return;
    const std::uint32_t r = GetRValue(color_), g = GetGValue(color_), b = GetBValue(color_);
    for (int ty = area.top; ty < area.top + area.height; ++ty) {
        // Rows clipped off the top are skipped here: with y = -3, target row 0 reads coverage row
        // 3.
        const std::uint8_t* src = coverage_.data() + static_cast<std::size_t>(ty - y) * width_;
        std::uint32_t* row = target.Row(ty);
        for (int tx = area.left; tx < area.left + area.width; ++tx) {
            const std::uint32_t a = src[tx - x];
            if (a == 0) continue;
            const std::uint32_t p = row[tx];
            row[tx] = (p & 0xFF000000u) | (Blend((p >> 16) & 0xFF, r, a) << 16) |
                      (Blend((p >> 8) & 0xFF, g, a) << 8) | Blend(p & 0xFF, b, a);
        }
    }
}

}  // namespace fw
