#pragma once
#include <memory>
#include <string>
#include <vector>

#include "framework/CaptionCache.h"
#include "framework/TControl.h"

namespace fw {

enum TAlignment { taLeftJustify, taRightJustify, taCenter };

// A caption that breaks lines only at CR LF and sizes itself to its text: as wide as the
// widest line and as high as all lines. Each line is aligned within that width.
class TLabel : public TControl {
  public:
    explicit TLabel(TControl* parent);

    const std::string& Caption() const { return caption_; }
    void SetCaption(const std::string& text);
    TAlignment Alignment() const { return alignment_; }
    void SetAlignment(TAlignment a);
    bool Transparent() const { return transparent_; }
    void SetTransparent(bool t);

    void PaintAt(Bitmap& target, int x, int y) const override;

  protected:
    void FontChanged() override;

  private:
    void Relayout();

    std::string caption_;
    std::vector<std::string> lines_;
    std::vector<std::unique_ptr<CaptionCache>> rendered_;
    TAlignment alignment_ = taLeftJustify;
    bool transparent_ = false;
};

}  // namespace fw
