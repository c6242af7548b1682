#pragma once

struct SDL_Window;
struct SDL_SysWMmsg;

namespace fw {

// What the SDL backend does directly with Xlib on an X display, beside SDL.

// Makes a lost X connection, or a request the server refuses (as when another program destroyed
// the window), end the program with one line of its own on stderr and exit code 1, in place of
// Xlib's own report.
void InstallX11ErrorHandlers();
// From now on refused requests are ignored: for tearing down a window that is already gone.
void IgnoreX11ProtocolErrors();

// The integer scale the desktop asks for, from Xft.dpi in the X resource database of the
// display SDL uses (1 without it). Asked before the window exists, so that the window is created
// at its final size and place.
int X11DesktopScale();

// Whether `msg` is a key press the X server delivered: SDL also reports keys as pressed that
// it only found held down (at a change of focus), with no press behind them.
bool X11IsKeyPress(const SDL_SysWMmsg& msg);

// Whether `msg` reports that `window`'s X window was destroyed (by another program: the backend
// destroys its own only after its last event).
bool X11WindowDestroyed(const SDL_SysWMmsg& msg, SDL_Window* window);

}  // namespace fw
