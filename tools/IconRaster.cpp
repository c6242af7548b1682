#include "IconRaster.h"

#include <SDL.h>

#include <memory>

RgbaPicture IconToRgba(const fw::TIcon& icon, int scale) {
    const std::unique_ptr<SDL_Surface, void (*)(SDL_Surface*)> surface(icon.ToSurface(scale),
                                                                       &SDL_FreeSurface);
    RgbaPicture picture;
    picture.width = surface->w;
    picture.height = surface->h;
    picture.rgba.reserve(static_cast<std::size_t>(picture.width) * picture.height * 4);
    for (int y = 0; y < surface->h; ++y) {
        const auto* row =
            reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(surface->pixels) +
                                            static_cast<std::ptrdiff_t>(y) * surface->pitch);
        for (int x = 0; x < surface->w; ++x) {
            Uint8 r, g, b, a;
            SDL_GetRGBA(row[x], surface->format, &r, &g, &b, &a);
            picture.rgba.insert(picture.rgba.end(), {r, g, b, a});
        }
    }
    return picture;
}
