/*
 * Creates the SDL surface behind a view, throwing on failure so that no view exists without one.
 */
#include "platforms/linux/SdlSurface.h"

#include <new>

namespace fw {

SurfaceView::SurfaceView(std::uint32_t* pixels, int w, int h, int pitch, Uint32 format)
    : surface_(SDL_CreateRGBSurfaceWithFormatFrom(pixels, w, h, 32, pitch, format)) {
    if (!surface_) throw std::bad_alloc();
}

}  // namespace fw
