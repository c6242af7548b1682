#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "framework/Colors.h"

struct SDL_Surface;
typedef struct _TTF_Font TTF_Font;

namespace fw {

enum TFontStyle : unsigned { fsBold = 1 };
using TFontStyles = unsigned;

// A font by family name, size in points (at 96 dpi) and style.
struct TFont {
    std::string Name = "MS Sans Serif";
    int Size = 8;
    TFontStyles Style = 0;
    TColor Color = clWindowText;

    bool operator==(const TFont&) const = default;
};

// The loaded face for a font, found through fontconfig the way the desktop substitutes
// families; faces are opened once and kept. Throws FatalError when no usable font exists.
TTF_Font* OpenFont(const TFont& font);

// Height of one line of text in the font, in pixels.
int LineHeight(const TFont& font);
// Width of a single line of text in the font, in pixels.
int TextWidth(const TFont& font, std::string_view line);
// The line rendered in the font's colour on a transparent surface; nullptr for an empty line.
// The caller owns the surface.
SDL_Surface* RenderLine(const TFont& font, std::string_view line);

// Splits a caption at CR LF pairs, the only line breaks a caption has.
std::vector<std::string> SplitLines(std::string_view text);

// Decimal text of an integer.
std::string IntToStr(long long value);

}  // namespace fw
