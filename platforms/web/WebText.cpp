// Text in the browser: the page's canvas measures and draws each line; its coverage, read back
// from the canvas, is coloured here like every other engine's.
#include <map>
#include <string>
#include <tuple>

#include "platforms/web/WebPage.h"
#include "framework/CoverageLine.h"
#include "framework/Text.h"

namespace fw {
namespace {

// The family asked for first (Verdana, which the form names), then the face that the page
// ships (DejaVu Sans, the Linux build's substitute for Verdana), then the browser's sans-serif:
// a family the browser lacks must not end in its default serif face.
std::string CssFont(const TFont& font) {
    std::string css = (font.Style & fsBold) ? "bold " : "";
    css += std::to_string(font.Size) + "pt \"" + font.Name + "\", \"Blockfall Sans\", sans-serif";
    return css;
}

class CanvasText final : public TextEngine {
  public:
    int LineHeight(const TFont& font) override { return Metrics(font).lineHeight; }

    int TextWidth(const TFont& font, std::string_view line) override {
        if (line.empty()) return 0;
        return web_text_width(Metrics(font).css.c_str(), std::string(line).c_str());
    }

    std::unique_ptr<RenderedLine> RenderLine(const TFont& font, std::string_view line) override {
        if (line.empty()) return nullptr;
        const Face& face = Metrics(font);
        const std::string text(line);
        const int width = web_text_width(face.css.c_str(), text.c_str());
        if (width <= 0) return nullptr;
        std::vector<std::uint8_t> coverage(static_cast<std::size_t>(width) * face.lineHeight);
        web_text_render(face.css.c_str(), text.c_str(), width, face.lineHeight, face.ascent,
                        coverage.data());
        return std::make_unique<CoverageLine>(width, face.lineHeight, std::move(coverage),
                                              font.Color);
    }

  private:
    struct Face {
        std::string css;
        int lineHeight = 0;
        int ascent = 0;
    };

    const Face& Metrics(const TFont& font) {
        const auto key = std::make_tuple(font.Name, font.Size, font.Style & fsBold);
        if (auto it = faces_.find(key); it != faces_.end()) return it->second;
        Face face;
        face.css = CssFont(font);
        web_text_metrics(face.css.c_str(), &face.lineHeight, &face.ascent);
        return faces_.emplace(key, std::move(face)).first->second;
    }

    std::map<std::tuple<std::string, int, unsigned>, Face> faces_;
};

}  // namespace

TextEngine& PlatformText() {
    static CanvasText engine;
    return engine;
}

}  // namespace fw
