/*
 * Paints a filled box, its bevel and its caption, then the child controls on top. The rendered
 * caption is cached and dropped when the text or font changes.
 */
#include "framework/TPanel.h"

namespace fw {

TPanel::TPanel(TControl* parent) : TControl(parent) {}

void TPanel::SetCaption(const std::string& text) {
    if (caption_ == text) return;
    caption_ = text;
    text_.Reset();
    Invalidate();
}

void TPanel::SetBevelOuter(TBevelCut cut) {
    if (bevelOuter_ == cut) return;
    bevelOuter_ = cut;
    Invalidate();
}

void TPanel::PaintAt(Bitmap& target, int x, int y) const {
    {
        // This clip covers only the panel's own face: its scope ends before the children are
        // painted. An empty clip skips the children too.
        const ClipScope clip(target, x, y, Width(), Height());
        if (clip.Empty()) return;
        PaintFace(target, x, y);
    }
    PaintChildren(target, x, y);
}

void TPanel::PaintFace(Bitmap& target, int x, int y) const {
    FillRect(target, x, y, Width(), Height(), Color());
    if (bevelOuter_ != bvNone) {
        // Raised puts the light edge at the top and left; any other bevel swaps the two colours.
        const TColor light = bevelOuter_ == bvRaised ? clBtnHighlight : clBtnShadow;
        const TColor dark = bevelOuter_ == bvRaised ? clBtnShadow : clBtnHighlight;
        FillRect(target, x, y, Width(), 1, light);
        FillRect(target, x, y, 1, Height(), light);
        // Drawn after the light edges, so the top-right and bottom-left corner pixels end up dark.
        FillRect(target, x, y + Height() - 1, Width(), 1, dark);
        FillRect(target, x + Width() - 1, y, 1, Height(), dark);
    }
    if (const RenderedLine* text = text_.Get(Font(), caption_)) {
        text->DrawOnto(target, x + (Width() - text->Width()) / 2,
                       y + (Height() - text->Height()) / 2);
    }
}

}  // namespace fw
