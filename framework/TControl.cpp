/*
 * Keeps a tree of controls in which each knows its parent and lists its children. A setter that
 * really changes something calls Invalidate, which climbs to the root and notifies it there.
 * Painting goes the other way, from parent to children, with ClipScope confining them to the
 * parent's box.
 */
#include "framework/TControl.h"

#include <algorithm>

namespace fw {

TControl::TControl(TControl* parent) : parent_(parent) {
    if (parent_) {
        parent_->children_.push_back(this);
        // The font is copied once; later changes to the parent's font do not reach this control.
        font_ = parent_->font_;
        parent_->Invalidate();
    }
}

TControl::~TControl() {
    // This reaches through parent_, so a child must be destroyed before its parent.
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
// Setting an equal value returns early and causes no repaint.
FW_SETTER(SetLeft, left_)
FW_SETTER(SetTop, top_)
FW_SETTER(SetWidth, width_)
FW_SETTER(SetHeight, height_)
#undef FW_SETTER

void TControl::SetBounds(int left, int top, int width, int height) {
    // Going through the virtual setters lets overrides see each change.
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
    // Derived classes update themselves before the root hears of the change.
    FontChanged();
    Invalidate();
}

void TControl::SetFontName(const std::string& name) {
    // Editing a copy leaves the comparison and the notification to SetFont alone.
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

ClipScope::ClipScope(Bitmap& target, int x, int y, int w, int h)
    : target_(target), saved_(target.Clip()) {
    const PixelRect clip = Intersect(saved_, PixelRect{x, y, w, h});
    empty_ = clip.Empty();
    // An empty overlap leaves the clip as it was, so callers must check Empty() before painting.
    if (!empty_) target_.SetClip(clip);
}

ClipScope::~ClipScope() {
    target_.SetClip(saved_);
}

void TControl::PaintChildren(Bitmap& target, int x, int y) const {
    const ClipScope clip(target, x, y, width_, height_);
    if (clip.Empty()) return;
    // Two passes over the same list put windowed children on top while keeping creation order
    // within each sort.
    for (const bool windowed : {false, true}) {
        for (const TControl* c : children_) {
            if (c->visible_ && c->IsWindowed() == windowed) {
                c->PaintAt(target, x + c->left_, y + c->top_);
            }
        }
    }
}

}  // namespace fw
