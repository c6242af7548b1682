#include "platforms/sdl/SdlX11.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xresource.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "framework/Errors.h"
#include "framework/WindowPlacement.h"

namespace fw {
namespace {

bool ignoreProtocolErrors = false;

// Xlib's handlers must not return into Xlib after a fatal error, nor throw through it: the
// line is written directly and the process ends here.
[[noreturn]] void EndWith(const std::string& what) {
    const std::string line = ProgramName() + ": " + what + "\n";
    [[maybe_unused]] const ssize_t written = write(STDERR_FILENO, line.data(), line.size());
    _exit(1);
}

int OnConnectionLost(Display*) {
    EndWith("lost the connection to the X display (the X server ended or closed it)");
}

int OnRequestRefused(Display* display, XErrorEvent* error) {
    // Returning lets Xlib carry on after the refused request. A lost connection still ends the
    // program, as OnConnectionLost does not look at the flag.
    if (ignoreProtocolErrors) return 0;
    char text[160] = {};
    XGetErrorText(display, error->error_code, text, sizeof text);
    EndWith(std::string("the X server refused to draw the window (") + text +
            "); was it closed by another program?");
}

bool X11Info(SDL_Window* window, SDL_SysWMinfo& info) {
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
    // Stays 0 when the resource is missing or is not a number.
    double dpi = 0;
    if (const char* resources = XResourceManagerString(display)) {
        XrmInitialize();
        if (XrmDatabase db = XrmGetStringDatabase(resources)) {
            char* type = nullptr;
            XrmValue value{};
            // `value.addr` points into the database, so the number is parsed before the database
            // is destroyed.
            if (XrmGetResource(db, "Xft.dpi", "Xft.Dpi", &type, &value) && value.addr) {
                dpi = std::strtod(value.addr, nullptr);
            }
            XrmDestroyDatabase(db);
        }
    }
    XCloseDisplay(display);
    return ScaleFromDpi(dpi);
}

bool X11IsKeyPress(const SDL_SysWMmsg& msg) {
    return msg.subsystem == SDL_SYSWM_X11 && msg.msg.x11.event.type == KeyPress;
}

bool X11WindowDestroyed(const SDL_SysWMmsg& msg, SDL_Window* window) {
    if (msg.subsystem != SDL_SYSWM_X11) return false;
    const XEvent& ev = msg.msg.x11.event;
    if (ev.type != DestroyNotify) return false;
    SDL_SysWMinfo info;
    // The ids are compared because the event may be about another X window than `window`.
    return X11Info(window, info) && ev.xdestroywindow.window == info.info.x11.window;
}

}  // namespace fw
