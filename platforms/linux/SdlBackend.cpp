#include "platforms/linux/SdlBackend.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <poll.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <string>
#include <thread>
#include <utility>

#include "framework/Clock.h"
#include "framework/Enlarge.h"
#include "framework/Errors.h"
#include "framework/Platform.h"
#include "framework/TIcon.h"
#include "framework/WindowPlacement.h"
#include "platforms/linux/PollTimeout.h"
#include "platforms/linux/SdlKeys.h"
#include "platforms/linux/SdlSurface.h"
#include "platforms/linux/SdlX11.h"

namespace fw {

namespace {

bool EnvironmentSets(const char* name) {
    const char* value = SDL_getenv(name);
    return value && *value;
}

// Where libdbus would find the session bus: the address in the environment, or the socket the
// user's session manager opens in XDG_RUNTIME_DIR.
bool SessionBusNamed() {
    if (EnvironmentSets("DBUS_SESSION_BUS_ADDRESS")) return true;
    const char* runtime = SDL_getenv("XDG_RUNTIME_DIR");
    if (!runtime || !*runtime) return false;
    struct stat st {};
    return stat((std::string(runtime) + "/bus").c_str(), &st) == 0 && S_ISSOCK(st.st_mode);
}

// The game takes keys, never text, yet SDL opens Xlib's input method as it starts, which parses
// the locale's Compose table, hundreds of kilobytes, to compose text that nothing reads. Where the
// user names no table of their own, they are given an empty one. And SDL asks the session bus to
// keep the screen saver off; where no bus is named, libdbus would try to start one (dbus-launch
// --autolaunch) before giving up: an address of no known transport makes it give up at once.
void SkipUnusedServices() {
    SDL_setenv("XCOMPOSEFILE", "/dev/null", 0);
    if (!SessionBusNamed()) SDL_setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 0);
}

bool DriverIs(const char* name) {
    const char* driver = SDL_GetCurrentVideoDriver();
    return driver && SDL_strcmp(driver, name) == 0;
}

// The virtual-key code of an SDL key with the modifiers `mod`. Shift cancels NumLock for the
// number pad, as it does on Windows: Shift with pad 4 is the Left arrow.
std::uint16_t VirtualKeyOf(SDL_Keycode key, Uint16 mod) {
    const bool numLock = (mod & KMOD_NUM) != 0 && (mod & KMOD_SHIFT) == 0;
    return VirtualKeyFromSdl(key, numLock);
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

    // Only X: under Wayland the window is the game's own (WaylandWindow), and SDL's Wayland
    // driver gets no window surface without framebuffer acceleration. The hint overrides
    // SDL_VIDEODRIVER, which MakePlatformBackend has read already.
    SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "x11", SDL_HINT_OVERRIDE);
    SkipUnusedServices();
    // SDL keeps the error handler it finds as it starts, and puts it back as it quits, before it
    // closes its connections: that must be ours, not Xlib's, which ends the program with code 1
    // for an error of the teardown (SDL's wake-up message to a window already destroyed, after
    // the window manager closed it).
    InstallX11ErrorHandlers();
    // Only video: other subsystems would make SDL poll instead of sleeping between events.
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        throw FatalError(std::string("cannot open a window: no usable display (") + SDL_GetError() +
                         ")");
    }
    onX11_ = DriverIs("x11");
    if (onX11_) {
        InstallX11ErrorHandlers();
        // Raw X events, to learn when another program destroys the window.
        SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
    }
}

SdlBackend::~SdlBackend() {
    pads_.reset();
    // The window is going: what the server refuses of SDL's teardown (a window another program
    // destroyed, a message to one SDL destroyed) changes nothing.
    if (onX11_) IgnoreX11ProtocolErrors();
    if (window_) SDL_DestroyWindow(window_);
    SDL_Quit();
}

void SdlBackend::OpenWindow(const WindowSpec& window) {
    // Resizable, so that desktops offer to maximise it; never smaller than designed.
    const Uint32 flags = SDL_WINDOW_SHOWN | SDL_WINDOW_RESIZABLE;
    // The window is made as many times larger as the desktop asks, and placed where it fits.
    scale_ = onX11_ ? X11DesktopScale() : 1;
    const SDL_Point at = FittedPosition(window, scale_);
    window_ = SDL_CreateWindow(window.caption.c_str(), at.x, at.y, window.clientWidth * scale_,
                               window.clientHeight * scale_, flags);
    if (!window_) {
        throw FatalError(std::string("cannot open a window: ") + SDL_GetError());
    }
    SDL_SetWindowMinimumSize(window_, window.clientWidth * scale_, window.clientHeight * scale_);
    if (onX11_) {
        xRepeatedKeys_ = X11ReadRepeatedKeys(window_);
        xConnection_ = X11ConnectionFd(window_);
    }
    if (window.icon) SetIcon(*window.icon);
}

void SdlBackend::SetCaption(const std::string& caption) {
    if (window_) SDL_SetWindowTitle(window_, caption.c_str());
}

void SdlBackend::SetClientSize(int width, int height) {
    if (window_) SDL_SetWindowSize(window_, width * scale_, height * scale_);
}

void SdlBackend::SetIcon(const TIcon& icon) {
    if (!window_) return;
    const Bitmap picture = icon.ToBitmap();
    const SurfaceView view(picture, SDL_PIXELFORMAT_ARGB8888);
    SDL_SetWindowIcon(window_, view.Get());
}

// The wait is for the X connection and the controllers' watches at once, which SDL's own wait
// cannot watch beside its X connection; SDL then reads what the server sent. `quiet` tells when
// no event came because the wait ended with nothing from the server: SDL need not read again.
bool SdlBackend::NextEvent(SDL_Event& ev, std::int64_t deadlineUs, bool& watchReadable,
                           bool& quiet) {
    watchReadable = false;
    quiet = false;
    if (SDL_PollEvent(&ev)) return true;
    if (xConnection_ < 0) return WaitInSdl(ev, deadlineUs);
    const auto& watches = pads_->WatchFds();
    // A descriptor of -1 is left out by ppoll.
    pollfd p[3] = {{xConnection_, POLLIN, 0}, {watches[0], POLLIN, 0}, {watches[1], POLLIN, 0}};
    timespec wait{};
    timespec* timeout = PollTimeout(deadlineUs, wait);
    const int ready = ppoll(p, 3, timeout, nullptr);
    if (ready > 0) watchReadable = ((p[1].revents | p[2].revents) & POLLIN) != 0;
    if (ready == 0 || (ready > 0 && p[0].revents == 0)) {
        quiet = true;
        return false;
    }
    // The server sent something, or a signal came, which SDL turns into an event as it reads.
    return SDL_PollEvent(&ev) != 0;
}

// SDL waits in whole milliseconds and wakes a little after the time asked for, so it is asked
// only for the whole milliseconds left, and the remainder is slept out precisely. Input that
// comes during that last part of a millisecond is read right after it.
bool SdlBackend::WaitInSdl(SDL_Event& ev, std::int64_t deadlineUs) {
    if (deadlineUs < 0) return SDL_WaitEvent(&ev) != 0;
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
    if (framePresented_ && !pads_->Started()) pads_->Start(clock.nowUs(), padEvents_);
    SDL_Event ev;
    bool quiet = false;  // the last wait ended with nothing from the server
    for (;;) {
        if (!padEvents_.empty()) {
            const InputEvent pad = padEvents_.front();
            padEvents_.pop_front();
            return pad;
        }
        std::int64_t now = clock.nowUs();
        const auto poll = pads_->NextPollUs();
        const bool pollDue = poll && now >= *poll;
        bool watchReadable = false;
        bool got = false;
        if (pollDue) {
            // What the server sent before the poll is taken first (a loss of focus, say, before
            // the presses that followed it), and the poll is taken even while its events keep
            // coming.
            got = !quiet && SDL_PollEvent(&ev) != 0;
        } else {
            // Waiting events come first, so that a key's release ends its repeats in time; then
            // a repeat of our own that has fallen due.
            std::int64_t wake = deadline;
            for (const auto due : {focusKeys_.RepeatDueUs(), poll}) {
                if (due && (wake < 0 || *due < wake)) wake = *due;
            }
            got = NextEvent(ev, wake, watchReadable, quiet);
        }
        if (got) {
            if (pads_->Take(ev, clock.nowUs(), padEvents_)) continue;
            if (auto event = Translate(ev, clock.nowUs())) return event;
            continue;  // an event of no interest: go on waiting until the deadline
        }
        now = clock.nowUs();
        if (pollDue || watchReadable) {
            pads_->Service(now, watchReadable, padEvents_);
            continue;
        }
        if (const auto key = focusKeys_.TakeRepeat(now)) {
            const SDL_Keycode sym = SDL_GetKeyFromScancode(static_cast<SDL_Scancode>(*key));
            if (const std::uint16_t vk =
                    VirtualKeyOf(sym, static_cast<Uint16>(SDL_GetModState()))) {
                return InputEvent{InputEvent::Kind::KeyDown, vk, now};
            }
        }
        if (deadline >= 0 && now >= deadline) return std::nullopt;
    }
}

std::optional<InputEvent> SdlBackend::Translate(const SDL_Event& ev, std::int64_t nowUs) {
    // SDL queues the X event (as a window-system event) right before the events it makes of it:
    // a key-down is the server's key press only if it comes straight after one.
    const std::optional<unsigned> xKeyPress = std::exchange(xKeyPress_, std::nullopt);
    switch (ev.type) {
        case SDL_QUIT:
            return InputEvent{InputEvent::Kind::Quit, 0, nowUs};
        case SDL_KEYDOWN: {
            // On X11, SDL reports keys held elsewhere as pressed when the focus arrives, with
            // no key press of the server behind them.
            KeyDownSource source = ev.key.repeat ? KeyDownSource::Repeat : KeyDownSource::Press;
            if (onX11_ && !xKeyPress) source = KeyDownSource::FocusReport;
            // Keys the desktop does not repeat (Ctrl) are repeated here, at its delay and rate.
            const bool desktopRepeats = DesktopRepeats(xKeyPress);
            if (source == KeyDownSource::Press && !desktopRepeats) ReadRepeatTiming();
            if (!focusKeys_.KeyDown(ev.key.keysym.scancode, source, desktopRepeats, nowUs)) break;
            if (const std::uint16_t vk = VirtualKeyOf(ev.key.keysym.sym, ev.key.keysym.mod)) {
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
                    return InputEvent{InputEvent::Kind::FocusGained, 0, nowUs};
                case SDL_WINDOWEVENT_FOCUS_LOST:
                    focusKeys_.FocusLost();
                    return InputEvent{InputEvent::Kind::FocusLost, 0, nowUs};
                case SDL_WINDOWEVENT_SIZE_CHANGED: {
                    InputEvent resized{InputEvent::Kind::Resized, 0, nowUs};
                    resized.width = ToFramePixels(ev.window.data1);
                    resized.height = ToFramePixels(ev.window.data2);
                    return resized;
                }
                default:
                    break;
            }
            break;
        case SDL_SYSWMEVENT:
            if (!ev.syswm.msg) break;
            if (X11WindowDestroyed(*ev.syswm.msg, window_)) {
                throw FatalError("the window was closed by another program");
            }
            xKeyPress_ = X11KeyPress(*ev.syswm.msg);
            // The repeat mask can change while the window is elsewhere (xset r).
            if (X11IsFocusIn(*ev.syswm.msg)) xRepeatedKeys_ = X11ReadRepeatedKeys(window_);
            break;
        default:
            break;
    }
    return std::nullopt;
}

bool SdlBackend::DesktopRepeats(std::optional<unsigned> xKeyPress) const {
    // Elsewhere (SDL's off-screen drivers) SDL repeats every key itself.
    return !onX11_ || !xKeyPress || xRepeatedKeys_.Has(*xKeyPress);
}

void SdlBackend::ReadRepeatTiming() {
    // Read at each such press, so that a change the user makes in the desktop's settings
    // applies from the next press.
    int delayMs = 0;
    int intervalMs = 0;
    if (onX11_) {
        if (const auto timing = X11ReadRepeatTiming(window_)) {
            delayMs = timing->delayMs;
            intervalMs = timing->intervalMs;
        }
    }
    focusKeys_.SetRepeatTiming(delayMs * 1000LL, intervalMs * 1000LL);
}

void SdlBackend::Present(const Bitmap& frame) {
    if (!window_) return;
    PresentToSurface(frame);
    framePresented_ = true;
}

Bitmap* SdlBackend::ComposeTarget(int width, int height) {
    if (!window_) return nullptr;
    // In place only where the window surface is the frame, pixel for pixel.
    if (scale_ != 1) return nullptr;
    SDL_Surface* screen = SDL_GetWindowSurface(window_);
    if (!screen || screen->format->format != SDL_PIXELFORMAT_RGB888 || SDL_MUSTLOCK(screen) ||
        screen->w != width || screen->h != height || screen->pitch != width * 4) {
        return nullptr;
    }
    // SDL makes the surface anew (fresh shared memory) when the window first asks for it and
    // after each resize.
    if (screen->pixels != preparedPixels_) {
        PrepareFreshMemory(screen->pixels, static_cast<std::size_t>(screen->pitch) * screen->h);
        preparedPixels_ = screen->pixels;
    }
    target_ = Bitmap(static_cast<std::uint32_t*>(screen->pixels), width, height);
    return &target_;
}

void SdlBackend::PresentComposed() {
    if (!window_) return;
    SDL_UpdateWindowSurface(window_);
    framePresented_ = true;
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

PadRepeatTiming SdlBackend::PadRepeat() const {
    if (!onX11_) return kDefaultPadRepeat;
    // Held directions repeat as held keys do; where the server repeats no key, neither do they.
    const auto timing = X11ReadRepeatTiming(window_);
    if (!timing) return {};
    return {timing->delayMs * 1000LL, timing->intervalMs * 1000LL};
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
