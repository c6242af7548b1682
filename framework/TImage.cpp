/*
 * Builds the picture and its canvas together on first use; until then the control paints nothing.
 */
#include "framework/TImage.h"

#include <algorithm>

namespace fw {

TImage::TImage(TControl* parent) : TControl(parent) {}

TImage::~TImage() = default;

TCanvas& TImage::Canvas() {
    if (!canvas_) {
        // At least one pixel each way, even if the image has no size yet.
        picture_ = Bitmap(std::max(Width(), 1), std::max(Height(), 1));
        FillRect(picture_, 0, 0, picture_.Width(), picture_.Height(), clWhite);
        canvas_ = std::make_unique<TCanvas>(picture_, *this);
    }
    return *canvas_;
}

void TImage::PaintAt(Bitmap& target, int x, int y) const {
    if (!canvas_) return;
    CopyPixels(picture_, Width(), Height(), target, x, y);
}

}  // namespace fw
