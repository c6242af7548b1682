#include "framework/TImage.h"

#include <SDL.h>

#include <algorithm>
#include <new>

namespace fw {

SDL_Surface* CreatePictureSurface(int width, int height) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, std::max(width, 1), std::max(height, 1), 32,
                                                    SDL_PIXELFORMAT_RGB888);
    if (!s) throw std::bad_alloc();
    return s;
}

TImage::TImage(TControl* parent) : TControl(parent) {}

TImage::~TImage() {
    canvas_.reset();
    if (picture_) SDL_FreeSurface(picture_);
}

TCanvas& TImage::Canvas() {
    if (!canvas_) {
        picture_ = CreatePictureSurface(Width(), Height());
        FillRect(picture_, 0, 0, picture_->w, picture_->h, clWhite);
        canvas_ = std::make_unique<TCanvas>(picture_, *this);
    }
    return *canvas_;
}

void TImage::PaintAt(SDL_Surface* target, int x, int y) const {
    if (!picture_) return;
    SDL_Rect src{0, 0, std::min(Width(), picture_->w), std::min(Height(), picture_->h)};
    SDL_Rect dst{x, y, src.w, src.h};
    SDL_BlitSurface(picture_, &src, target, &dst);
}

}  // namespace fw
