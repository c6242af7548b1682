#include "framework/Text.h"

#include <SDL.h>
#include <SDL_ttf.h>
#include <fontconfig/fontconfig.h>

#include <map>
#include <memory>
#include <tuple>

#include "framework/Errors.h"

namespace fw {
namespace {

constexpr int kDpi = 96;

struct FaceFile {
    std::string path;
    int index = 0;
    bool bold = false;  // the matched face is itself bold
};

// Asks fontconfig for the face it substitutes for the family, as the desktop would.
FaceFile MatchFace(const std::string& family, bool bold) {
    if (!FcInit()) throw FatalError("fontconfig could not be initialised");
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    FcPatternAddInteger(pattern, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    FcPatternDestroy(pattern);
    FaceFile face;
    if (match) {
        FcChar8* file = nullptr;
        if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch && file) {
            face.path = reinterpret_cast<const char*>(file);
        }
        FcPatternGetInteger(match, FC_INDEX, 0, &face.index);
        int weight = FC_WEIGHT_REGULAR;
        FcPatternGetInteger(match, FC_WEIGHT, 0, &weight);
        face.bold = weight >= FC_WEIGHT_BOLD;
        FcPatternDestroy(match);
    }
    if (face.path.empty()) {
        throw FatalError("no usable font: fontconfig found no font for \"" + family + "\"");
    }
    return face;
}

struct FontDeleter {
    void operator()(TTF_Font* f) const {
        if (TTF_WasInit()) TTF_CloseFont(f);
    }
};

using Key = std::tuple<std::string, int, bool>;

std::map<Key, std::unique_ptr<TTF_Font, FontDeleter>>& Cache() {
    static std::map<Key, std::unique_ptr<TTF_Font, FontDeleter>> cache;
    return cache;
}

SDL_Color ToSdl(TColor c) {
    return SDL_Color{static_cast<Uint8>(GetRValue(c)), static_cast<Uint8>(GetGValue(c)),
                     static_cast<Uint8>(GetBValue(c)), 255};
}

}  // namespace

TTF_Font* OpenFont(const TFont& font) {
    const bool bold = (font.Style & fsBold) != 0;
    Key key{font.Name, font.Size, bold};
    auto& cache = Cache();
    if (auto it = cache.find(key); it != cache.end()) return it->second.get();

    if (!TTF_WasInit() && TTF_Init() != 0) {
        throw FatalError(std::string("no usable font: SDL_ttf failed to start: ") + TTF_GetError());
    }
    const FaceFile face = MatchFace(font.Name, bold);
    TTF_Font* f = TTF_OpenFontIndexDPI(face.path.c_str(), font.Size, face.index, kDpi, kDpi);
    if (!f) {
        throw FatalError("no usable font: cannot open " + face.path + " for \"" + font.Name +
                         "\": " + TTF_GetError());
    }
    // A family without a bold face gets the synthesised bold.
    if (bold && !face.bold) TTF_SetFontStyle(f, TTF_STYLE_BOLD);
    cache.emplace(key, std::unique_ptr<TTF_Font, FontDeleter>(f));
    return f;
}

int LineHeight(const TFont& font) {
    return TTF_FontHeight(OpenFont(font));
}

int TextWidth(const TFont& font, std::string_view line) {
    if (line.empty()) return 0;
    int w = 0, h = 0;
    TTF_SizeUTF8(OpenFont(font), std::string(line).c_str(), &w, &h);
    return w;
}

SDL_Surface* RenderLine(const TFont& font, std::string_view line) {
    if (line.empty()) return nullptr;
    return TTF_RenderUTF8_Blended(OpenFont(font), std::string(line).c_str(), ToSdl(font.Color));
}

std::vector<std::string> SplitLines(std::string_view text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (;;) {
        const std::size_t brk = text.find("\r\n", start);
        if (brk == std::string_view::npos) {
            lines.emplace_back(text.substr(start));
            return lines;
        }
        lines.emplace_back(text.substr(start, brk - start));
        start = brk + 2;
    }
}

std::string IntToStr(long long value) {
    return std::to_string(value);
}

}  // namespace fw
