// The text engine of the tests built for the browser, which run under node, where there is no
// canvas to draw text with. Every character is a box of fixed proportions, so that widths,
// heights and alignments follow from the font's size and the text, and drawn lines cover the
// pixels they should.
#include <memory>

#include "framework/CoverageLine.h"
#include "framework/Text.h"

namespace fw {
namespace {

class BoxText final : public TextEngine {
  public:
    int LineHeight(const TFont& font) override { return Pixels(font) * 6 / 5 + 1; }

    int TextWidth(const TFont& font, std::string_view line) override {
        return static_cast<int>(line.size()) * Advance(font);
    }

    std::unique_ptr<RenderedLine> RenderLine(const TFont& font, std::string_view line) override {
        if (line.empty()) return nullptr;
        const int width = TextWidth(font, line), height = LineHeight(font);
        const int advance = Advance(font), top = height / 6, bottom = height - height / 4;
        std::vector<std::uint8_t> coverage(static_cast<std::size_t>(width) * height);
        for (std::size_t i = 0; i < line.size(); ++i) {
            if (line[i] == ' ') continue;
            for (int y = top; y < bottom; ++y) {
                for (int x = 1; x < advance - 1; ++x) {
                    coverage[static_cast<std::size_t>(y) * width + i * advance + x] = 255;
                }
            }
        }
        return std::make_unique<CoverageLine>(width, height, std::move(coverage), font.Color);
    }

  private:
    // Points at 96 dots per inch; bold faces run wider.
    static int Pixels(const TFont& font) { return (font.Size * 4 + 2) / 3; }
    static int Advance(const TFont& font) {
        return Pixels(font) * ((font.Style & fsBold) ? 7 : 6) / 10 + 1;
    }
};

}  // namespace

TextEngine& PlatformText() {
    static BoxText engine;
    return engine;
}

}  // namespace fw
