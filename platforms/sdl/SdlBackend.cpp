#include "platforms/sdl/SdlBackend.h"

#include <SDL.h>
#include <SDL_syswm.h>

#include <algorithm>
#include <chrono>
#include <thread>
#include <utility>

#include "framework/Clock.h"
#include "framework/Enlarge.h"
#include "framework/Errors.h"
#include "framework/TIcon.h"
#include "framework/WindowPlacement.h"
#include "platforms/sdl/SdlKeys.h"
#include "platforms/sdl/SdlSurface.h"
#include "platforms/sdl/SdlX11.h"

namespace fw {

namespace {

bool EnvironmentSets(const char* name) {
    const char* value = SDL_getenv(name);
    return value && *value;
}

bool DriverIs(const char* name) {
    const char* driver = SDL_GetCurrentVideoDriver();
    return driver && SDL_strcmp(driver, name) == 0;
}

// The keys SDL holds as down: at a focus change, those that were pressed elsewhere.
std::vector<int> HeldKeys() {
    int count = 0;
    const Uint8* state = SDL_GetKeyboardState(&count);
    std::vector<int> held;
    for (int i = 0; i < count; ++i) {
        if (state[i]) held.push_back(i);
    }
    return held;
}

// Where the window goes: its designed place, enlarged `scale` times with the desktop, moved only
// as far as it takes to fit the usable area of the display it is designed for.
SDL_Point FittedPosition(const WindowSpec& w, int scale) {
    const PixelRect designed{w.left * scale, w.top * scale, w.clientWidth * scale + w.frameWidth,
                             w.clientHeight * scale + w.frameHeight};
    int display = 0;
    const SDL_Point corner{designed.left, designed.top};
    for (int i = 0; i < SDL_GetNumVideoDisplays(); ++i) {
        SDL_Rect bounds;
        if (SDL_GetDisplayBounds(i, &bounds) == 0 && SDL_PointInRect(&corner, &bounds)) {
            display = i;
            break;
        }
    }
    SDL_Rect usable{};
    if (SDL_GetDisplayUsableBounds(display, &usable) != 0) return corner;
    const PixelRect fitted = FitToWorkArea(designed, {usable.x, usable.y, usable.w, usable.h});
    return {fitted.left, fitted.top};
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
    onX11_ = DriverIs("x11");
    if (onX11_) {
        InstallX11ErrorHandlers();
        // Raw X events, to learn when another program destroys the window.
        SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
    }
}

SdlBackend::~SdlBackend() {
    // Of a window another program destroyed, SDL's teardown can only be refused.
    if (windowLost_ && onX11_) IgnoreX11ProtocolErrors();
    wayland_.reset();
    if (window_) SDL_DestroyWindow(window_);
    SDL_Quit();
}

void SdlBackend::OpenWindow(const WindowSpec& window) {
    // Resizable, so that desktops offer to maximise it; never smaller than designed.
    Uint32 flags = SDL_WINDOW_SHOWN | SDL_WINDOW_RESIZABLE;
    const bool wayland = DriverIs("wayland");
    if (wayland) flags |= SDL_WINDOW_ALLOW_HIGHDPI;
    // A Wayland compositor scales and places the window itself; elsewhere the window is made
    // as many times larger as the desktop asks, and placed where it fits.
    scalesWindow_ = !wayland;
    scale_ = onX11_ ? X11DesktopScale() : 1;
    const SDL_Point at = FittedPosition(window, scale_);
    window_ = SDL_CreateWindow(window.caption.c_str(), at.x, at.y, window.clientWidth * scale_,
                               window.clientHeight * scale_, flags);
    if (!window_) {
        throw FatalError(std::string("cannot open a window: ") + SDL_GetError());
    }
    SDL_SetWindowMinimumSize(window_, window.clientWidth * scale_, window.clientHeight * scale_);
    if (wayland) wayland_ = std::make_unique<WaylandShmPresenter>(window_);
    if (window.icon) SetIcon(*window.icon);
}

void SdlBackend::SetCaption(const std::string& caption) {
    if (window_) SDL_SetWindowTitle(window_, caption.c_str());
}

void SdlBackend::SetClientSize(int width, int height) {
    const int n = scalesWindow_ ? scale_ : 1;
    if (window_) SDL_SetWindowSize(window_, width * n, height * n);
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
        if (auto event = Translate(ev, clock.nowUs())) return event;
        // An event of no interest: go on waiting until the deadline.
    }
}

std::optional<InputEvent> SdlBackend::Translate(const SDL_Event& ev, std::int64_t nowUs) {
    switch (ev.type) {
        case SDL_QUIT:
            if (wayland_ && wayland_->ConnectionLost()) {
                throw FatalError("lost the connection to the Wayland compositor");
            }
            return InputEvent{InputEvent::Kind::Quit, 0, nowUs};
        case SDL_KEYDOWN: {
            // SDL reports keys held elsewhere as pressed when the focus arrives: no command. On
            // X11 a real press comes right after the X server's key press event.
            const bool delivered = !onX11_ || std::exchange(xKeyPressSeen_, false);
            if (!delivered || !focusKeys_.IsPress(ev.key.keysym.scancode)) break;
            const bool numLock = (ev.key.keysym.mod & KMOD_NUM) != 0;
            if (const std::uint16_t vk = VirtualKeyFromSdl(ev.key.keysym.sym, numLock)) {
                return InputEvent{InputEvent::Kind::KeyDown, vk, nowUs};
            }
            break;
        }
        case SDL_KEYUP:
            focusKeys_.Released(ev.key.keysym.scancode);
            break;
        case SDL_WINDOWEVENT:
            switch (ev.window.event) {
                case SDL_WINDOWEVENT_EXPOSED:
                    return InputEvent{InputEvent::Kind::Exposed, 0, nowUs};
                case SDL_WINDOWEVENT_FOCUS_GAINED:
                    focusKeys_.FocusGained(HeldKeys());
                    break;
                case SDL_WINDOWEVENT_FOCUS_LOST:
                    focusKeys_.FocusLost();
                    break;
                case SDL_WINDOWEVENT_SIZE_CHANGED: {
                    InputEvent resized{InputEvent::Kind::Resized, 0, nowUs};
                    resized.width =
                        scalesWindow_ ? ToFramePixels(ev.window.data1) : ev.window.data1;
                    resized.height =
                        scalesWindow_ ? ToFramePixels(ev.window.data2) : ev.window.data2;
                    return resized;
                }
                default:
                    break;
            }
            break;
        case SDL_SYSWMEVENT:
            if (!ev.syswm.msg) break;
            if (X11WindowDestroyed(*ev.syswm.msg, window_)) {
                windowLost_ = true;
                throw FatalError("the window was closed by another program");
            }
            xKeyPressSeen_ = X11IsKeyPress(*ev.syswm.msg);
            break;
        default:
            break;
    }
    return std::nullopt;
}

void SdlBackend::Present(const Bitmap& frame) {
    if (!window_) return;
    if (wayland_) {
        wayland_->Present(frame);
        scale_ = wayland_->Scale();
    } else {
        PresentToSurface(frame);
    }
}

void SdlBackend::PresentToSurface(const Bitmap& frame) {
    SDL_Surface* screen = SDL_GetWindowSurface(window_);
    if (!screen) {
        throw FatalError(
            std::string("cannot show the window: SDL gives it no surface to draw on (") +
            SDL_GetError() + ")");
    }
    if (scale_ == 1) {
        const SurfaceView view(frame);
        SDL_BlitSurface(view.Get(), nullptr, screen, nullptr);
    } else if (screen->format->format == SDL_PIXELFORMAT_RGB888 && !SDL_MUSTLOCK(screen)) {
        Enlarge(frame, scale_, static_cast<std::uint32_t*>(screen->pixels), screen->w, screen->h,
                screen->pitch);
    } else {
        if (enlarged_.Width() != screen->w || enlarged_.Height() != screen->h) {
            enlarged_ = Bitmap(screen->w, screen->h);
        }
        Enlarge(frame, scale_, enlarged_.Pixels(), screen->w, screen->h, enlarged_.Pitch());
        const SurfaceView view(enlarged_);
        SDL_BlitSurface(view.Get(), nullptr, screen, nullptr);
    }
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
