#include "framework/TControl.h"

#include <SDL.h>

#include <algorithm>
#include <cstring>

namespace fw {

TControl::TControl(TControl* parent) : parent_(parent) {
    if (parent_) {
        parent_->children_.push_back(this);
        font_ = parent_->font_;
        parent_->Invalidate();
    }
}

TControl::~TControl() {
    if (parent_) std::erase(parent_->children_, this);
}

void TControl::Invalidate() {
    TControl* root = this;
    while (root->parent_) root = root->parent_;
    root->RootInvalidated();
}

#define FW_SETTER(name, field)   \
    void TControl::name(int v) { \
        if (field == v) return;  \
        field = v;               \
        Invalidate();            \
    }
FW_SETTER(SetLeft, left_)
FW_SETTER(SetTop, top_)
FW_SETTER(SetWidth, width_)
FW_SETTER(SetHeight, height_)
#undef FW_SETTER

void TControl::SetBounds(int left, int top, int width, int height) {
    SetLeft(left);
    SetTop(top);
    SetWidth(width);
    SetHeight(height);
}

void TControl::SetVisible(bool v) {
    if (visible_ == v) return;
    visible_ = v;
    Invalidate();
}

void TControl::SetColor(TColor c) {
    if (color_ == c) return;
    color_ = c;
    Invalidate();
}

void TControl::SetFont(const TFont& f) {
    if (font_ == f) return;
    font_ = f;
    FontChanged();
    Invalidate();
}

void TControl::SetFontName(const std::string& name) {
    TFont f = font_;
    f.Name = name;
    SetFont(f);
}

void TControl::SetFontSize(int points) {
    TFont f = font_;
    f.Size = points;
    SetFont(f);
}

void TControl::SetFontStyle(TFontStyles style) {
    TFont f = font_;
    f.Style = style;
    SetFont(f);
}

ClipScope::ClipScope(SDL_Surface* target, int x, int y, int w, int h) : target_(target) {
    SDL_GetClipRect(target_, &saved_);
    const SDL_Rect area{x, y, w, h};
    SDL_Rect clip;
    empty_ = !SDL_IntersectRect(&saved_, &area, &clip);
    if (!empty_) SDL_SetClipRect(target_, &clip);
}

ClipScope::~ClipScope() {
    SDL_SetClipRect(target_, &saved_);
}

void TControl::PaintChildren(SDL_Surface* target, int x, int y) const {
    const ClipScope clip(target, x, y, width_, height_);
    if (clip.Empty()) return;
    for (const bool windowed : {false, true}) {
        for (const TControl* c : children_) {
            if (c->visible_ && c->IsWindowed() == windowed) {
                c->PaintAt(target, x + c->left_, y + c->top_);
            }
        }
    }
}

// Filled by hand rather than with SDL_FillRect: SDL 2.26 writes every row of 64 bytes or more
// with non-temporal stores, which bypass the cache that the next composition reads from. A
// board repaint through SDL_FillRect took about nine times as long.
void FillRect(SDL_Surface* target, int x, int y, int w, int h, TColor color) {
    SDL_Rect r{x, y, w, h};
    SDL_Rect clip;
    SDL_GetClipRect(target, &clip);
    SDL_Rect part;
    if (w <= 0 || h <= 0 || !SDL_IntersectRect(&r, &clip, &part)) return;
    const Uint32 pixel = MapColor(target, color);
    // The first row is filled pixel by pixel, the others are copies of it, which the C library
    // does with the widest stores the processor has.
    auto* first = static_cast<Uint8*>(target->pixels) + part.y * target->pitch + part.x * 4;
    std::fill_n(reinterpret_cast<Uint32*>(first), part.w, pixel);
    const std::size_t bytes = static_cast<std::size_t>(part.w) * 4;
    for (int i = 1; i < part.h; ++i) std::memcpy(first + i * target->pitch, first, bytes);
}

std::uint32_t MapColor(const SDL_Surface* surface, TColor color) {
    return SDL_MapRGB(surface->format, static_cast<Uint8>(GetRValue(color)),
                      static_cast<Uint8>(GetGValue(color)), static_cast<Uint8>(GetBValue(color)));
}

TColor ReadPixel(const SDL_Surface* surface, int x, int y) {
    if (x < 0 || y < 0 || x >= surface->w || y >= surface->h) return 0;
    const auto* row = static_cast<const Uint8*>(surface->pixels) + y * surface->pitch;
    Uint8 r = 0, g = 0, b = 0;
    SDL_GetRGB(reinterpret_cast<const Uint32*>(row)[x], surface->format, &r, &g, &b);
    return RGB(r, g, b);
}

}  // namespace fw
