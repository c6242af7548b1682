/*
 * Holds a window's state, composes its picture and passes events to whichever handlers are set.
 * The caption, icon and client size setters store their value first and tell the backend only
 * while the application shows the form, so a form can be filled in beforehand. A frame goes
 * through ComposeInto, which resets the clip, paints the form's colour and then the children, and
 * clears the dirty flag that RootInvalidated raises.
 */
#include "framework/TForm.h"

#include <algorithm>

#include "framework/Application.h"
#include "framework/Backend.h"

namespace fw {

TForm::TForm(Application& app) : TControl(nullptr), app_(app) {}

TForm::~TForm() {
    // Children first, the latest created first, so each leaves a parent that still exists.
    while (!owned_.empty()) owned_.pop_back();
}

void TForm::SetCaption(const std::string& text) {
    caption_ = text;
    if (app_.IsShown(*this)) app_.GetBackend().SetCaption(text);
}

void TForm::SetIcon(const TIcon& icon) {
    icon_ = icon;
    if (app_.IsShown(*this)) app_.GetBackend().SetIcon(icon_);
}

void TForm::SetSpokenText(const std::string& part, const std::string& text) {
    auto said = std::find_if(spoken_.begin(), spoken_.end(),
                             [&part](const Spoken& s) { return s.part == part; });
    if (said == spoken_.end()) {
        spoken_.push_back(Spoken{part, text, "", false});
    } else {
        said->text = text;
    }
}

void TForm::PassSpokenText(Backend& backend) {
    for (Spoken& s : spoken_) {
        // Without everPassed, a new part with empty text would equal the empty passed and be
        // skipped; with it, "" goes out once and then only after a change.
        if (s.everPassed && s.passed == s.text) continue;
        s.passed = s.text;
        s.everPassed = true;
        backend.SpokenTextChanged(s.part, s.text);
    }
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

int TForm::FrameWidth() const {
    // A client width of 0 still gives a frame one pixel wide.
    return std::max(ClientWidth(), 1);
}

int TForm::FrameHeight() const {
    return std::max(ClientHeight(), 1);
}

const Bitmap& TForm::ComposeFrame() {
    if (frame_.Width() != FrameWidth() || frame_.Height() != FrameHeight()) {
        frame_ = Bitmap(FrameWidth(), FrameHeight());
    }
    ComposeInto(frame_);
    return frame_;
}

void TForm::ComposeInto(Bitmap& target) {
    target.ResetClip();
    PaintAt(target, 0, 0);
    dirty_ = false;
}

void TForm::PaintAt(Bitmap& target, int x, int y) const {
    FillRect(target, x, y, ClientWidth(), ClientHeight(), Color());
    PaintChildren(target, x, y);
}

void TForm::WindowResized(int clientWidth, int clientHeight) {
    // A size such as 0 x 600 is dropped whole, so the form keeps both old dimensions.
    if (clientWidth <= 0 || clientHeight <= 0) return;
    // SetWidth, not SetClientWidth, which could send the size back to the platform it came from.
    SetWidth(clientWidth);
    SetHeight(clientHeight);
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

void TForm::DoPadButton(const PadPress& press) {
    if (OnPadButton) OnPadButton(this, press);
}

void TForm::DoPadRemoved(int pad) {
    if (OnPadRemoved) OnPadRemoved(this, pad);
}

}  // namespace fw
