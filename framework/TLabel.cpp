/*
 * Splits the caption into lines, sizes the label to them and paints each from its own cache.
 * Relayout must follow each change of caption or font, because PaintAt relies on its lines, caches
 * and size.
 */
#include "framework/TLabel.h"

#include <algorithm>

namespace fw {

TLabel::TLabel(TControl* parent) : TControl(parent) {
    // Copied once; a later change of the parent's colour isn't followed here.
    if (parent) SetColor(parent->Color());
    Relayout();
}

void TLabel::SetCaption(const std::string& text) {
    if (caption_ == text) return;
    caption_ = text;
    Relayout();
    Invalidate();
}

void TLabel::SetAlignment(TAlignment a) {
    if (alignment_ == a) return;
    alignment_ = a;
    Invalidate();
}

void TLabel::SetTransparent(bool t) {
    if (transparent_ == t) return;
    transparent_ = t;
    Invalidate();
}

void TLabel::FontChanged() {
    Relayout();
}

void TLabel::Relayout() {
    lines_ = SplitLines(caption_);
    rendered_.clear();
    int width = 0;
    for (const auto& line : lines_) {
        width = std::max(width, TextWidth(Font(), line));
        // One cache per line, in step with lines_, as PaintAt uses the same index for both.
        rendered_.push_back(std::make_unique<CaptionCache>());
    }
    SetWidth(width);
    // An empty caption still counts as one line, so the label keeps a line's height.
    SetHeight(LineHeight(Font()) * static_cast<int>(lines_.size()));
}

void TLabel::PaintAt(Bitmap& target, int x, int y) const {
    const ClipScope clip(target, x, y, Width(), Height());
    if (clip.Empty()) return;

    if (!transparent_) FillRect(target, x, y, Width(), Height(), Color());
    const int lineHeight = Height() / std::max<int>(1, static_cast<int>(lines_.size()));
    for (std::size_t i = 0; i < lines_.size(); ++i) {
        const RenderedLine* text = rendered_[i]->Get(Font(), lines_[i]);
        if (!text) continue;
        int left = x;
        if (alignment_ == taRightJustify) left = x + Width() - text->Width();
        // A 60 pixel line in a label 100 wide starts 20 pixels in.
        if (alignment_ == taCenter) left = x + (Width() - text->Width()) / 2;
        text->DrawOnto(target, left, y + static_cast<int>(i) * lineHeight);
    }
}

}  // namespace fw
