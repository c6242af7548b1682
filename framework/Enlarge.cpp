/*
 * Scales a bitmap up by a whole factor: the first of every n target rows is expanded pixel by
 * pixel, and the others are copied from the row above.
 */
#include "framework/Enlarge.h"

#include <algorithm>
#include <cstring>

namespace fw {

void Enlarge(const Bitmap& source, int n, std::uint32_t* pixels, int width, int height, int pitch) {
    if (n < 1) return;
    const int w = std::min(width, source.Width() * n);
    const int h = std::min(height, source.Height() * n);
    // The pitch counts bytes, so the step is taken on a byte pointer.
    auto row = [&](int y) {
        return reinterpret_cast<std::uint32_t*>(reinterpret_cast<unsigned char*>(pixels) +
                                                static_cast<std::ptrdiff_t>(y) * pitch);
    };
    for (int y = 0; y < h; ++y) {
        std::uint32_t* to = row(y);
        if (y % n != 0) {
            // The same as the row above it.
            std::memcpy(to, row(y - 1), static_cast<std::size_t>(w) * 4);
            continue;
        }
        const std::uint32_t* from = source.Row(y / n);
        // With n = 3, columns 0 to 2 read source pixel 0 and column 3 reads pixel 1.
        for (int x = 0; x < w; ++x) to[x] = from[x / n];
    }
}

}  // namespace fw
