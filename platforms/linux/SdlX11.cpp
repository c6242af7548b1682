/*
 * Works with Xlib beside SDL to end the program on X errors, read the desktop's scale and key
 * repeat settings, and recognise raw X events. Functions given a window reach its display through
 * X11Info and turn a null or non-X11 window into an empty result, -1 or false. Those given a
 * message check its subsystem before reading the X event in it. X11DesktopScale needs no window,
 * since it opens and closes its own connection.
 */
#include "platforms/linux/SdlX11.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/Xresource.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "framework/Errors.h"
#include "framework/WindowPlacement.h"

namespace fw {
namespace {

// Set once by IgnoreX11ProtocolErrors and not cleared again; a lost connection ends the process
// regardless of it.
bool ignoreProtocolErrors = false;

// Xlib's handlers must not return into Xlib after a fatal error, nor throw through it: the
// line is written directly and the process ends here.
[[noreturn]] void EndWith(const std::string& what) {
    const std::string line = FatalLine(what) + "\n";
    [[maybe_unused]] const ssize_t written = write(STDERR_FILENO, line.data(), line.size());
    // Skips exit handlers and static destructors, which could otherwise call back into Xlib.
    _exit(1);
}

int OnConnectionLost(Display*) {
    EndWith("lost the connection to the X display (the X server ended or closed it)");
}

int OnRequestRefused(Display* display, XErrorEvent* error) {
    if (ignoreProtocolErrors) return 0;
    char text[160] = {};
    XGetErrorText(display, error->error_code, text, sizeof text);
    EndWith(std::string("the X server refused to draw the window (") + text +
            "); was it closed by another program?");
}

bool X11Info(SDL_Window* window, SDL_SysWMinfo& info) {
    // SDL reads the version from the struct to know its layout, so it must be filled in before the
    // query.
    SDL_VERSION(&info.version);
    return window && SDL_GetWindowWMInfo(window, &info) && info.subsystem == SDL_SYSWM_X11;
}

}  // namespace

void InstallX11ErrorHandlers() {
    XSetIOErrorHandler(OnConnectionLost);
    XSetErrorHandler(OnRequestRefused);
}

void IgnoreX11ProtocolErrors() {
    ignoreProtocolErrors = true;
}

int X11DesktopScale() {
    // SDL opens the display named by DISPLAY; a short connection of its own reads the resources
    // the session loaded (xrdb) when it opened.
    Display* display = XOpenDisplay(nullptr);
    if (!display) return 1;
    // Stays 0 when the resource is absent or does not start with a number.
    double dpi = 0;
    if (const char* resources = XResourceManagerString(display)) {
        XrmInitialize();
        if (XrmDatabase db = XrmGetStringDatabase(resources)) {
            char* type = nullptr;
            XrmValue value{};
            if (XrmGetResource(db, "Xft.dpi", "Xft.Dpi", &type, &value) && value.addr) {
                // The value points into the database, so it is converted before the database is
                // destroyed.
                dpi = std::strtod(value.addr, nullptr);
            }
            XrmDestroyDatabase(db);
        }
    }
    XCloseDisplay(display);
    return ScaleFromDpi(dpi);
}

std::optional<unsigned> X11KeyPress(const SDL_SysWMmsg& msg) {
    if (msg.subsystem != SDL_SYSWM_X11 || msg.msg.x11.event.type != KeyPress) return std::nullopt;
    return msg.msg.x11.event.xkey.keycode;
}

bool X11IsFocusIn(const SDL_SysWMmsg& msg) {
    return msg.subsystem == SDL_SYSWM_X11 && msg.msg.x11.event.type == FocusIn;
}

X11RepeatedKeys X11ReadRepeatedKeys(SDL_Window* window) {
    X11RepeatedKeys keys;
    SDL_SysWMinfo info;
    if (!X11Info(window, info)) return keys;
    XKeyboardState state{};
    XGetKeyboardControl(info.info.x11.display, &state);
    // With auto-repeat off as a whole, the per-key bits are passed over and the mask stays all
    // zero.
    if (state.global_auto_repeat != AutoRepeatModeOn) return keys;
    for (std::size_t i = 0; i < keys.mask.size(); ++i) {
        // Both sides keep keycode k at bit k % 8 of byte k / 8, so keycode 38 is bit 6 of byte 4.
        keys.mask[i] = static_cast<std::uint8_t>(state.auto_repeats[i]);
    }
    return keys;
}

std::optional<X11RepeatTiming> X11ReadRepeatTiming(SDL_Window* window) {
    SDL_SysWMinfo info;
    if (!X11Info(window, info)) return std::nullopt;
    XKeyboardState state{};
    XGetKeyboardControl(info.info.x11.display, &state);
    unsigned delay = 0;
    unsigned interval = 0;
    // An interval of 0 counts as no repeat, so callers that get a timing can rely on a nonzero
    // interval.
    if (state.global_auto_repeat != AutoRepeatModeOn ||
        !XkbGetAutoRepeatRate(info.info.x11.display, XkbUseCoreKbd, &delay, &interval) ||
        interval == 0) {
        return std::nullopt;
    }
    return X11RepeatTiming{static_cast<int>(delay), static_cast<int>(interval)};
}

int X11ConnectionFd(SDL_Window* window) {
    SDL_SysWMinfo info;
    return X11Info(window, info) ? ConnectionNumber(info.info.x11.display) : -1;
}

bool X11WindowDestroyed(const SDL_SysWMmsg& msg, SDL_Window* window) {
    if (msg.subsystem != SDL_SYSWM_X11) return false;
    const XEvent& ev = msg.msg.x11.event;
    if (ev.type != DestroyNotify) return false;
    SDL_SysWMinfo info;
    // Compares the window destroyed, so the end of some other window is not taken for this one's.
    return X11Info(window, info) && ev.xdestroywindow.window == info.info.x11.window;
}

}  // namespace fw
