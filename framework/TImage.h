#pragma once
#include <memory>

#include "framework/TCanvas.h"
#include "framework/TControl.h"

namespace fw {

// Shows an off-screen picture at its top-left corner, unscaled. The picture is created on
// first use of the canvas, with the size the image has then, and keeps that size.
class TImage : public TControl {
  public:
    explicit TImage(TControl* parent);
    ~TImage() override;

    TCanvas& Canvas();
    bool HasPicture() const { return canvas_ != nullptr; }

    void PaintAt(Bitmap& target, int x, int y) const override;

  private:
    Bitmap picture_;
    std::unique_ptr<TCanvas> canvas_;
};

}  // namespace fw
