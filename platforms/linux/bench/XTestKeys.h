#pragma once
// Key presses sent to the X server as a keyboard sends them, through XTest and a connection of
// their own, for the loop benchmark.
#include <X11/Xlib.h>

namespace sdlbench {

class XTestKeys {
  public:
    XTestKeys();
    ~XTestKeys();
    XTestKeys(const XTestKeys&) = delete;
    XTestKeys& operator=(const XTestKeys&) = delete;

    // Points into the window so that it has the keyboard (no window manager runs).
    void PointAt(int x, int y);
    // Under Wayland: gives the compositor's window the keyboard (the compositor activated the
    // game as it mapped it) and sends its pointer to the bottom left corner, away from the game
    // and the panel's launchers.
    void FocusCompositor();
    void Press(KeySym sym);

  private:
    Display* dpy_;
};

}  // namespace sdlbench
