#include "framework/TIcon.h"

#include <SDL.h>

#include <new>

namespace fw {

SDL_Surface* TIcon::ToSurface(int scale) const {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, Width * scale, Height * scale, 32,
                                                    SDL_PIXELFORMAT_ARGB8888);
    if (!s) throw std::bad_alloc();
    SDL_FillRect(s, nullptr, 0);
    for (int y = 0; y < Height && y < static_cast<int>(Rows.size()); ++y) {
        for (int x = 0; x < Width && x < static_cast<int>(Rows[y].size()); ++x) {
            const auto idx = Keys.find(Rows[y][x]);
            if (idx == std::string::npos || idx >= Palette.size()) continue;
            const TColor c = Palette[idx];
            SDL_Rect r{x * scale, y * scale, scale, scale};
            SDL_FillRect(s, &r,
                         SDL_MapRGBA(s->format, static_cast<Uint8>(GetRValue(c)),
                                     static_cast<Uint8>(GetGValue(c)),
                                     static_cast<Uint8>(GetBValue(c)), 255));
        }
    }
    return s;
}

}  // namespace fw
