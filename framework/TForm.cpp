#include "framework/TForm.h"

#include <SDL.h>

#include "framework/Application.h"
#include "framework/Backend.h"
#include "framework/TImage.h"

namespace fw {

TForm::TForm(Application& app) : TControl(nullptr), app_(app) {}

TForm::~TForm() {
    // Children first, the latest created first, so each leaves a parent that still exists.
    while (!owned_.empty()) owned_.pop_back();
    if (frame_) SDL_FreeSurface(frame_);
}

void TForm::SetCaption(const std::string& text) {
    caption_ = text;
    if (app_.IsShown(*this)) app_.GetBackend().SetCaption(text);
}

void TForm::SetIcon(const TIcon& icon) {
    icon_ = icon;
    if (app_.IsShown(*this)) app_.GetBackend().SetIcon(icon_);
}

void TForm::SetClientWidth(int w) {
    if (w == ClientWidth()) return;
    SetWidth(w);
    if (app_.IsShown(*this)) app_.GetBackend().SetClientSize(ClientWidth(), ClientHeight());
}

void TForm::SetClientHeight(int h) {
    if (h == ClientHeight()) return;
    SetHeight(h);
    if (app_.IsShown(*this)) app_.GetBackend().SetClientSize(ClientWidth(), ClientHeight());
}

void TForm::WindowResized(int clientWidth, int clientHeight) {
    SetWidth(clientWidth);
    SetHeight(clientHeight);
}

SDL_Surface* TForm::ComposeFrame() {
    if (!frame_ || frame_->w != ClientWidth() || frame_->h != ClientHeight()) {
        if (frame_) SDL_FreeSurface(frame_);
        frame_ = CreatePictureSurface(ClientWidth(), ClientHeight());
    }
    SDL_SetClipRect(frame_, nullptr);
    PaintAt(frame_, 0, 0);
    dirty_ = false;
    return frame_;
}

void TForm::PaintAt(SDL_Surface* target, int x, int y) const {
    FillRect(target, x, y, ClientWidth(), ClientHeight(), Color());
    PaintChildren(target, x, y);
}

void TForm::DoCreate() {
    if (OnCreate) OnCreate(this);
}

void TForm::DoActivate() {
    if (OnActivate) OnActivate(this);
}

void TForm::DoKeyDown(std::uint16_t key, TShiftState shift) {
    // The form is the only control that takes keys, so it sees every key with or without
    // key preview.
    if (OnKeyDown) OnKeyDown(this, key, shift);
}

}  // namespace fw
