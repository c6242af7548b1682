#pragma once
#include <array>
#include <string>
#include <vector>

#include "framework/Colors.h"

struct SDL_Surface;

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

    // The picture as a 32-bit surface with alpha, each pixel repeated `scale` times each way.
    // The caller owns the surface.
    SDL_Surface* ToSurface(int scale = 1) const;
};

}  // namespace fw
