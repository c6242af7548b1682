#include "framework/CaptionCache.h"

#include <SDL.h>

#include "framework/Text.h"

namespace fw {

SDL_Surface* CaptionCache::Get(const TFont& font, std::string_view line) {
    if (!valid_) {
        surface_ = RenderLine(font, line);
        valid_ = true;
    }
    return surface_;
}

void CaptionCache::Reset() {
    if (surface_) SDL_FreeSurface(surface_);
    surface_ = nullptr;
    valid_ = false;
}

}  // namespace fw
