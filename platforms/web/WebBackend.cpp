/*
 * Passes the window, its texts and its frames on to the page's web_ functions; only a frame is
 * worked on first, compared with a copy of what the canvas shows.
 */
#include "platforms/web/WebBackend.h"

#include "framework/Bitmap.h"
#include "platforms/web/WebPage.h"

namespace fw {

void WebBackend::OpenWindow(const WindowSpec& window) {
    web_open_window(window.clientWidth, window.clientHeight, window.caption.c_str());
    web_watch_pads();
}

void WebBackend::SetCaption(const std::string& caption) {
    web_set_caption(caption.c_str());
}

void WebBackend::SetClientSize(int width, int height) {
    web_set_design_size(width, height);
}

void WebBackend::SpokenTextChanged(const std::string& part, const std::string& text) {
    // These pointers last only as long as the caller's strings.
    web_say(part.c_str(), text.c_str());
}

void WebBackend::Present(const Bitmap& frame) {
    // Must come before the call below, which reads its bytes and size from the copy this updates;
    // an unchanged frame still makes that call, with an empty rectangle.
    const PixelRect changed = canvas_.Update(frame);
    web_present(canvas_.Bytes(), canvas_.Width(), canvas_.Height(), changed.left, changed.top,
                changed.width, changed.height);
}

}  // namespace fw
