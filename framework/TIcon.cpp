/*
 * Turns the character rows into pixels, tolerating rows that are missing or too short.
 */
#include "framework/TIcon.h"

#include <algorithm>

namespace fw {

Bitmap TIcon::ToBitmap(int scale) const {
    Bitmap b(Width * scale, Height * scale);
    for (int y = 0; y < Height && y < static_cast<int>(Rows.size()); ++y) {
        for (int x = 0; x < Width && x < static_cast<int>(Rows[y].size()); ++x) {
            const auto idx = Keys.find(Rows[y][x]);
            // '.' is skipped simply because Keys doesn't list it.
            if (idx == std::string::npos || idx >= Palette.size()) continue;
            const std::uint32_t pixel = 0xFF000000u | PixelFromColor(Palette[idx]);
            // With scale 2, cell (3, 1) fills columns 6 and 7 of rows 2 and 3.
            for (int row = y * scale; row < (y + 1) * scale; ++row) {
                std::fill_n(b.Row(row) + x * scale, scale, pixel);
            }
        }
    }
    return b;
}

}  // namespace fw
