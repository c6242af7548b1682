#pragma once
#include <string_view>

struct SDL_Surface;

namespace fw {

struct TFont;

// A rendered line of text kept until the text or the font changes, so that composing a frame
// does not render text again.
class CaptionCache {
  public:
    CaptionCache() = default;
    ~CaptionCache() { Reset(); }
    CaptionCache(const CaptionCache&) = delete;
    CaptionCache& operator=(const CaptionCache&) = delete;

    // The rendered line, or nullptr for an empty one.
    SDL_Surface* Get(const TFont& font, std::string_view line);
    void Reset();

  private:
    SDL_Surface* surface_ = nullptr;
    bool valid_ = false;
};

}  // namespace fw
