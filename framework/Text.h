#pragma once
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "framework/Colors.h"

namespace fw {

class Bitmap;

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

// One line of text, rendered once in its font's colour and drawn as often as needed.
class RenderedLine {
  public:
    virtual ~RenderedLine() = default;
    virtual int Width() const = 0;
    virtual int Height() const = 0;
    // Draws the line with its top-left corner at (x, y) over what `target` shows there, within
    // the target's clip rectangle.
    virtual void DrawOnto(Bitmap& target, int x, int y) const = 0;
};

// The platform's text: finds the face for a font the way the desktop substitutes families,
// measures lines and renders them. Faces are opened once and kept. Each call that needs a face
// throws FatalError when no usable font exists.
class TextEngine {
  public:
    virtual ~TextEngine() = default;
    // Height of one line of text in the font, in pixels.
    virtual int LineHeight(const TFont& font) = 0;
    // Width of a single line of text in the font, in pixels.
    virtual int TextWidth(const TFont& font, std::string_view line) = 0;
    // The rendered line; nullptr for an empty line.
    virtual std::unique_ptr<RenderedLine> RenderLine(const TFont& font, std::string_view line) = 0;
};

// The text engine of the platform the program was built for.
TextEngine& PlatformText();

inline int LineHeight(const TFont& font) {
    return PlatformText().LineHeight(font);
}
inline int TextWidth(const TFont& font, std::string_view line) {
    return PlatformText().TextWidth(font, line);
}

// Splits a caption at CR LF pairs, the only line breaks a caption has.
std::vector<std::string> SplitLines(std::string_view text);

// Decimal text of an integer.
std::string IntToStr(long long value);

}  // namespace fw
