/*
 * Stands in for a window without showing one: opening and resizing only record values, events come
 * from a queue, and the last presented frame is kept as a copy.
 */
#include "framework/HeadlessBackend.h"

#include <SDL.h>

#include <new>

namespace fw {

HeadlessBackend::~HeadlessBackend() {
    if (last_) SDL_FreeSurface(last_);
}

void HeadlessBackend::OpenWindow(const WindowSpec& spec) {
    open_ = true;
    caption_ = spec.caption;
    width_ = spec.clientWidth;
    height_ = spec.clientHeight;
    hasIcon_ = spec.icon != nullptr;
}

void HeadlessBackend::SetClientSize(int width, int height) {
    width_ = width;
    height_ = height;
}

std::optional<InputEvent> HeadlessBackend::WaitEvent(int timeoutMs) {
    if (queue_.empty()) {
        // With nothing queued, a wait without limit could never end, so it yields Quit.
        if (timeoutMs < 0) return InputEvent{InputEvent::Kind::Quit, 0, 0};
        return std::nullopt;
    }
    InputEvent ev = queue_.front();
    queue_.pop_front();
    return ev;
}

void HeadlessBackend::Present(SDL_Surface* frame) {
    if (last_) SDL_FreeSurface(last_);
    // The copy is owned here and outlives the caller's frame; on failure last_ is null, so the
    // destructor frees nothing twice.
    last_ = SDL_ConvertSurface(frame, frame->format, 0);
    if (!last_) throw std::bad_alloc();
}

}  // namespace fw
