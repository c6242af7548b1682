#pragma once
#include <array>
#include <cstdint>
#include <optional>

struct SDL_Window;
struct SDL_SysWMmsg;

namespace fw {

// What the SDL backend does directly with Xlib on an X display, beside SDL.

// Makes a lost X connection, or a request the server refuses (as when another program destroyed
// the window), end the program with one line of its own on stderr and exit code 1, in place of
// Xlib's own report.
void InstallX11ErrorHandlers();
// From now on refused requests are ignored: for tearing the window down.
void IgnoreX11ProtocolErrors();

// The integer scale the desktop asks for, from Xft.dpi in the X resource database of the
// display SDL uses (1 without it). Asked before the window exists, so that the window is created
// at its final size and place.
int X11DesktopScale();

// The keycode of a key press the X server delivered in `msg`, a press or an auto-repeat: SDL
// also reports keys as pressed that it only found held down (at a change of focus), with no
// press behind them.
std::optional<unsigned> X11KeyPress(const SDL_SysWMmsg& msg);
// Whether `msg` tells that a window of ours gained the keyboard focus.
bool X11IsFocusIn(const SDL_SysWMmsg& msg);

// Which keys the X server auto-repeats (`xset q`'s auto repeat mask, which leaves out the
// modifiers); all none if it repeats none.
struct X11RepeatedKeys {
    std::array<std::uint8_t, 32> mask{};  // a bit per keycode
    bool Has(unsigned keycode) const {
        return keycode < 256 && (mask[keycode / 8] >> (keycode % 8) & 1) != 0;
    }
};
X11RepeatedKeys X11ReadRepeatedKeys(SDL_Window* window);
// The server's auto-repeat delay and interval in milliseconds (`xset r rate`), or nothing when
// it repeats no key.
struct X11RepeatTiming {
    int delayMs = 0;
    int intervalMs = 0;
};
std::optional<X11RepeatTiming> X11ReadRepeatTiming(SDL_Window* window);

// The descriptor of the connection to the X server that `window` is on, which is readable when
// the server has sent something; -1 if there is none.
int X11ConnectionFd(SDL_Window* window);

// Whether `msg` reports that `window`'s X window was destroyed (by another program: the backend
// destroys its own only after its last event).
bool X11WindowDestroyed(const SDL_SysWMmsg& msg, SDL_Window* window);

}  // namespace fw
