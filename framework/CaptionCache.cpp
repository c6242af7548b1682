/*
 * Get does not compare its arguments: once rendered, the line is returned unchanged until Reset.
 */
#include "framework/CaptionCache.h"

namespace fw {

const RenderedLine* CaptionCache::Get(const TFont& font, std::string_view line) {
    if (!valid_) {
        line_ = PlatformText().RenderLine(font, line);
        // Kept apart from the pointer, so that a null result is cached too.
        valid_ = true;
    }
    return line_.get();
}

void CaptionCache::Reset() {
    line_.reset();
    valid_ = false;
}

}  // namespace fw
