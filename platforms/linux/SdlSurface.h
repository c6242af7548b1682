#pragma once
#include <SDL.h>

#include "framework/Bitmap.h"

namespace fw {

// An SDL surface over the pixels of a bitmap, without a copy, for SDL's blits. It carries the
// bitmap's clip rectangle, and takes alpha into account as `format` says (the pixels of frames
// and pictures have none, those of icons do).
class SurfaceView {
  public:
    explicit SurfaceView(Bitmap& bitmap, Uint32 format = SDL_PIXELFORMAT_RGB888)
        : SurfaceView(bitmap.Pixels(), bitmap.Width(), bitmap.Height(), bitmap.Pitch(), format) {
        const PixelRect& c = bitmap.Clip();
        const SDL_Rect clip{c.left, c.top, c.width, c.height};
        SDL_SetClipRect(surface_, &clip);
    }
    // A read-only view: the surface is only ever a blit's source.
    explicit SurfaceView(const Bitmap& bitmap, Uint32 format = SDL_PIXELFORMAT_RGB888)
        : SurfaceView(const_cast<std::uint32_t*>(bitmap.Pixels()), bitmap.Width(), bitmap.Height(),
                      bitmap.Pitch(), format) {}
    ~SurfaceView() { SDL_FreeSurface(surface_); }
    SurfaceView(const SurfaceView&) = delete;
    SurfaceView& operator=(const SurfaceView&) = delete;

    SDL_Surface* Get() const { return surface_; }

  private:
    SurfaceView(std::uint32_t* pixels, int w, int h, int pitch, Uint32 format);

    SDL_Surface* surface_;
};

}  // namespace fw
