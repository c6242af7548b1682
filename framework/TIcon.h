#pragma once
#include <array>
#include <string>
#include <vector>

#include "framework/Bitmap.h"
#include "framework/Colors.h"

namespace fw {

// A small paletted picture: up to 16 colours, one palette index per pixel.
// Pixels are given as rows of characters; each character's position in `keys` is its index,
// and the character '.' is transparent.
struct TIcon {
    int Width = 0;
    int Height = 0;
    std::string Keys;  // up to 16 characters naming the palette entries
    std::array<TColor, 16> Palette{};
    std::vector<std::string> Rows;  // Height rows of Width characters

    // The picture with alpha (0 where transparent, 255 elsewhere), each pixel repeated `scale`
    // times each way.
    Bitmap ToBitmap(int scale = 1) const;
};

}  // namespace fw
