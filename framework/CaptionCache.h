#pragma once
#include <memory>
#include <string_view>

#include "framework/Text.h"

namespace fw {

// A rendered line of text kept until the text or the font changes, so that composing a frame
// does not render text again.
class CaptionCache {
  public:
    // The rendered line, or nullptr for an empty one.
    const RenderedLine* Get(const TFont& font, std::string_view line);
    void Reset();

  private:
    std::unique_ptr<RenderedLine> line_;
    bool valid_ = false;
};

}  // namespace fw
