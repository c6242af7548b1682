#include "platforms/web/WebBackend.h"

#include "platforms/web/WebPage.h"
#include "framework/Bitmap.h"

namespace fw {

void WebBackend::OpenWindow(const WindowSpec& window) {
    web_open_window(window.clientWidth, window.clientHeight, window.caption.c_str());
}

void WebBackend::SetCaption(const std::string& caption) {
    web_set_caption(caption.c_str());
}

void WebBackend::SetClientSize(int width, int height) {
    web_set_design_size(width, height);
}

void WebBackend::Present(const Bitmap& frame) {
    const std::size_t count = static_cast<std::size_t>(frame.Width()) * frame.Height();
    rgba_.resize(count * 4);
    const std::uint32_t* src = frame.Pixels();
    std::uint8_t* dst = rgba_.data();
    for (std::size_t i = 0; i < count; ++i, dst += 4) {
        const std::uint32_t p = src[i];
        dst[0] = static_cast<std::uint8_t>(p >> 16);
        dst[1] = static_cast<std::uint8_t>(p >> 8);
        dst[2] = static_cast<std::uint8_t>(p);
        dst[3] = 255;
    }
    web_present(rgba_.data(), frame.Width(), frame.Height());
}

}  // namespace fw
