/*
 * Records what the window is told and plays back queued input in place of a display.
 */
#include "platforms/headless/HeadlessBackend.h"

namespace fw {

void HeadlessBackend::OpenWindow(const WindowSpec& window) {
    open_ = true;
    caption_ = window.caption;
    width_ = window.clientWidth;
    height_ = window.clientHeight;
    hasIcon_ = window.icon != nullptr;
    queue_.push_front(InputEvent{InputEvent::Kind::FocusGained});
}

void HeadlessBackend::SetClientSize(int width, int height) {
    width_ = width;
    height_ = height;
}

std::optional<InputEvent> HeadlessBackend::WaitEvent(std::int64_t timeoutUs) {
    if (queue_.empty()) {
        if (timeoutUs < 0) return InputEvent{InputEvent::Kind::Quit, 0, 0};
        // A limit of 0 or more returns at once without waiting, so no time passes here by itself.
        return std::nullopt;
    }
    InputEvent ev = queue_.front();
    queue_.pop_front();
    return ev;
}

}  // namespace fw
