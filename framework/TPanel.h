#pragma once
#include <string>

#include "framework/CaptionCache.h"
#include "framework/TControl.h"

namespace fw {

enum TBevelCut { bvNone, bvLowered, bvRaised };

// A flat coloured box with a one-line caption centred both ways; it can hold other controls.
class TPanel : public TControl {
  public:
    explicit TPanel(TControl* parent);

    const std::string& Caption() const { return caption_; }
    void SetCaption(const std::string& text);
    TBevelCut BevelOuter() const { return bevelOuter_; }
    void SetBevelOuter(TBevelCut cut);

    void PaintAt(Bitmap& target, int x, int y) const override;

  protected:
    bool IsWindowed() const override { return true; }
    void FontChanged() override { text_.Reset(); }

  private:
    void PaintFace(Bitmap& target, int x, int y) const;

    std::string caption_;
    TBevelCut bevelOuter_ = bvRaised;
    mutable CaptionCache text_;
};

}  // namespace fw
