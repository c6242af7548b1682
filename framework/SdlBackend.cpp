#include "framework/SdlBackend.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "framework/Clock.h"
#include "framework/Errors.h"
#include "framework/SdlKeys.h"
#include "framework/SdlSurface.h"
#include "framework/TIcon.h"

namespace fw {

namespace {

bool EnvironmentSets(const char* name) {
    const char* value = SDL_getenv(name);
    return value && *value;
}

}  // namespace

SdlBackend::SdlBackend(const std::string& windowClass) {
    if (!windowClass.empty()) {
        // Read by the video backend when SDL_Init opens the display. Neither call replaces what
        // the user has set: setenv is told not to overwrite, and SDL lets the environment
        // variable of a hint win over SDL_SetHint.
        SDL_setenv("SDL_VIDEO_X11_WMCLASS", windowClass.c_str(), 0);
        SDL_SetHint(SDL_HINT_APP_NAME, windowClass.c_str());
    }
    // Frames are composed in memory and copied to the window: without this SDL backs the window
    // surface with an OpenGL renderer, re-creating the window at the first present and starting
    // the GL driver's worker threads.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");

    // Where the environment names no display there is nothing to try; where it names only an
    // X display, only X is tried (a failed Wayland probe would print lines of its own).
    const bool driverChosen = EnvironmentSets("SDL_VIDEODRIVER");
    if (!driverChosen) {
        if (!EnvironmentSets("DISPLAY") && !EnvironmentSets("WAYLAND_DISPLAY")) {
            throw FatalError(
                "cannot open a window: no display (neither DISPLAY nor WAYLAND_DISPLAY is set)");
        }
        if (!EnvironmentSets("WAYLAND_DISPLAY")) SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
    }
    // Only video: other subsystems would make SDL poll instead of sleeping between events.
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        throw FatalError(std::string("cannot open a window: no usable display (") + SDL_GetError() +
                         ")");
    }
    // SDL's last resort draws off-screen, where the game would run unseen for ever: that is no
    // display either, unless it was asked for by name.
    const char* driver = SDL_GetCurrentVideoDriver();
    const bool invisible =
        driver && (SDL_strcmp(driver, "offscreen") == 0 || SDL_strcmp(driver, "dummy") == 0);
    if (invisible && !driverChosen) {
        SDL_Quit();
        throw FatalError("cannot open a window: no usable display (SDL can draw only off-screen)");
    }
}

SdlBackend::~SdlBackend() {
    if (window_) SDL_DestroyWindow(window_);
    SDL_Quit();
}

void SdlBackend::OpenWindow(const WindowSpec& window) {
    window_ = SDL_CreateWindow(window.caption.c_str(), window.left, window.top, window.clientWidth,
                               window.clientHeight, SDL_WINDOW_SHOWN);
    if (!window_) {
        throw FatalError(std::string("cannot open a window: ") + SDL_GetError());
    }
    if (window.icon) SetIcon(*window.icon);
}

void SdlBackend::SetCaption(const std::string& caption) {
    if (window_) SDL_SetWindowTitle(window_, caption.c_str());
}

void SdlBackend::SetClientSize(int width, int height) {
    if (window_) SDL_SetWindowSize(window_, width, height);
}

void SdlBackend::SetIcon(const TIcon& icon) {
    if (!window_) return;
    const Bitmap picture = icon.ToBitmap();
    const SurfaceView view(picture, SDL_PIXELFORMAT_ARGB8888);
    SDL_SetWindowIcon(window_, view.Get());
}

// SDL waits in whole milliseconds and wakes a little after the time asked for, so it is asked
// only for the whole milliseconds left, and the remainder is slept out precisely. Input that
// comes during that last part of a millisecond is read right after it.
bool SdlBackend::NextEvent(SDL_Event& ev, std::int64_t deadlineUs) {
    if (deadlineUs < 0) return SDL_WaitEvent(&ev) != 0;
    if (SDL_PollEvent(&ev)) return true;
    const SteadyClock clock;
    std::int64_t left = deadlineUs - clock.nowUs();
    if (left >= 1000) {
        if (SDL_WaitEventTimeout(&ev,
                                 static_cast<int>(std::min<std::int64_t>(left / 1000, 1 << 30)))) {
            return true;
        }
        left = deadlineUs - clock.nowUs();
    }
    if (left > 0) std::this_thread::sleep_for(std::chrono::microseconds(left));
    return SDL_PollEvent(&ev) != 0;
}

std::optional<InputEvent> SdlBackend::WaitEvent(std::int64_t timeoutUs) {
    const SteadyClock clock;
    const std::int64_t deadline = timeoutUs < 0 ? -1 : clock.nowUs() + timeoutUs;
    SDL_Event ev;
    for (;;) {
        if (!NextEvent(ev, deadline)) {
            if (deadline < 0 || clock.nowUs() >= deadline) return std::nullopt;
            continue;
        }
        const std::int64_t now = clock.nowUs();
        switch (ev.type) {
            case SDL_QUIT:
                return InputEvent{InputEvent::Kind::Quit, 0, now};
            case SDL_KEYDOWN:
                if (const std::uint16_t vk = VirtualKeyFromSdl(ev.key.keysym.sym)) {
                    return InputEvent{InputEvent::Kind::KeyDown, vk, now};
                }
                break;
            case SDL_WINDOWEVENT:
                if (ev.window.event == SDL_WINDOWEVENT_EXPOSED) {
                    return InputEvent{InputEvent::Kind::Exposed, 0, now};
                }
                break;
            default:
                break;
        }
        // An event of no interest: go on waiting until the deadline.
    }
}

void SdlBackend::Present(const Bitmap& frame) {
    if (!window_) return;
    SDL_Surface* screen = SDL_GetWindowSurface(window_);
    if (!screen) return;
    const SurfaceView view(frame);
    SDL_BlitSurface(view.Get(), nullptr, screen, nullptr);
    SDL_UpdateWindowSurface(window_);
}

int SdlBackend::RefreshHz() const {
    SDL_DisplayMode mode;
    const int display = window_ ? SDL_GetWindowDisplayIndex(window_) : 0;
    if (SDL_GetCurrentDisplayMode(display < 0 ? 0 : display, &mode) == 0 && mode.refresh_rate > 0) {
        return mode.refresh_rate;
    }
    return 60;
}

}  // namespace fw
