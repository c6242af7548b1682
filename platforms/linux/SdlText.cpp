// Text on Linux: fontconfig finds the face a family stands for, SDL2_ttf measures and renders.
#include <SDL.h>
#include <SDL_ttf.h>
#include <fcntl.h>
#include <fontconfig/fontconfig.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <utility>

#include "framework/Bitmap.h"
#include "framework/Errors.h"
#include "framework/Text.h"
#include "platforms/linux/SdlSurface.h"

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

// A font file's bytes mapped into memory, for the life of the program's fonts. FreeType reading
// a file through SDL_ttf seeks and reads a few bytes at a time, a system call each, well over a
// thousand for the first frame; from memory it makes none, and only the pages it touches are read.
class MappedFile {
  public:
    explicit MappedFile(const std::string& path) {
        const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) return;
        struct stat st {};
        if (fstat(fd, &st) == 0 && st.st_size > 0) {
            void* data =
                mmap(nullptr, static_cast<std::size_t>(st.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
            if (data != MAP_FAILED) {
                data_ = data;
                size_ = static_cast<std::size_t>(st.st_size);
            }
        }
        close(fd);
    }
    ~MappedFile() {
        if (data_) munmap(data_, size_);
    }
    MappedFile(const MappedFile&) = delete;
    MappedFile& operator=(const MappedFile&) = delete;

    // A stream over the bytes, or null where the file could not be mapped.
    SDL_RWops* Stream() const {
        return data_ ? SDL_RWFromConstMem(data_, static_cast<int>(size_)) : nullptr;
    }

  private:
    void* data_ = nullptr;
    std::size_t size_ = 0;
};

struct FontDeleter {
    void operator()(TTF_Font* f) const {
        if (TTF_WasInit()) TTF_CloseFont(f);
    }
};

SDL_Color ToSdl(TColor c) {
    return SDL_Color{static_cast<Uint8>(GetRValue(c)), static_cast<Uint8>(GetGValue(c)),
                     static_cast<Uint8>(GetBValue(c)), 255};
}

// A line rendered by SDL2_ttf with alpha, blended onto the target by SDL's blit.
class TtfLine final : public RenderedLine {
  public:
    explicit TtfLine(SDL_Surface* surface) : surface_(surface) {}
    ~TtfLine() override { SDL_FreeSurface(surface_); }
    TtfLine(const TtfLine&) = delete;
    TtfLine& operator=(const TtfLine&) = delete;

    int Width() const override { return surface_->w; }
    int Height() const override { return surface_->h; }
    void DrawOnto(Bitmap& target, int x, int y) const override {
        const SurfaceView view(target);
        SDL_Rect dst{x, y, surface_->w, surface_->h};
        SDL_BlitSurface(surface_, nullptr, view.Get(), &dst);
    }

  private:
    SDL_Surface* surface_;
};

class FontconfigTtfText final : public TextEngine {
  public:
    int LineHeight(const TFont& font) override { return TTF_FontHeight(Open(font)); }

    int TextWidth(const TFont& font, std::string_view line) override {
        if (line.empty()) return 0;
        int w = 0, h = 0;
        TTF_SizeUTF8(Open(font), std::string(line).c_str(), &w, &h);
        return w;
    }

    std::unique_ptr<RenderedLine> RenderLine(const TFont& font, std::string_view line) override {
        if (line.empty()) return nullptr;
        SDL_Surface* s =
            TTF_RenderUTF8_Blended(Open(font), std::string(line).c_str(), ToSdl(font.Color));
        if (!s) return nullptr;
        return std::make_unique<TtfLine>(s);
    }

  private:
    using Key = std::tuple<std::string, int, bool>;

    TTF_Font* Open(const TFont& font) {
        const bool bold = (font.Style & fsBold) != 0;
        Key key{font.Name, font.Size, bold};
        if (auto it = fonts_.find(key); it != fonts_.end()) return it->second.get();

        if (!TTF_WasInit() && TTF_Init() != 0) {
            throw FatalError(std::string("no usable font: SDL_ttf failed to start: ") +
                             TTF_GetError());
        }
        const FaceFile& face = Face(font.Name, bold);
        // From the mapped file where it could be mapped; else from the file, which says why it
        // cannot be opened.
        SDL_RWops* stream = File(face.path).Stream();
        TTF_Font* f =
            stream ? TTF_OpenFontIndexDPIRW(stream, 1, font.Size, face.index, kDpi, kDpi)
                   : TTF_OpenFontIndexDPI(face.path.c_str(), font.Size, face.index, kDpi, kDpi);
        if (!f) {
            throw FatalError("no usable font: cannot open " + face.path + " for \"" + font.Name +
                             "\": " + TTF_GetError());
        }
        // A family without a bold face gets the synthesised bold.
        if (bold && !face.bold) TTF_SetFontStyle(f, TTF_STYLE_BOLD);
        fonts_.emplace(key, std::unique_ptr<TTF_Font, FontDeleter>(f));
        return f;
    }

    // The face fontconfig matched for a family and weight, asked once.
    const FaceFile& Face(const std::string& family, bool bold) {
        auto key = std::make_pair(family, bold);
        if (auto it = faces_.find(key); it != faces_.end()) return it->second;
        return faces_.emplace(key, MatchFace(family, bold)).first->second;
    }

    const MappedFile& File(const std::string& path) {
        auto it = files_.find(path);
        if (it == files_.end()) it = files_.try_emplace(path, path).first;
        return it->second;
    }

    std::map<std::pair<std::string, bool>, FaceFile> faces_;
    // Declared before the fonts, which read from them until they are closed.
    std::map<std::string, MappedFile> files_;
    std::map<Key, std::unique_ptr<TTF_Font, FontDeleter>> fonts_;
};

}  // namespace

TextEngine& PlatformText() {
    static FontconfigTtfText engine;
    return engine;
}

}  // namespace fw
