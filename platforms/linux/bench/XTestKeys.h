#pragma once
// Key presses sent to the X server as a keyboard sends them, through XTest and a connection of
// their own: for the loop benchmark, and for scripts/leak-check.sh to drive the real program.
#include <X11/Xlib.h>

#include <string>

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

// Waits for the top-level window titled `title`, points into it, sends the keys of `script`
// ("Return Left*3 pause:500 Space ..."; a word is an X keysym name, *n repeats it, pause:ms
// waits) a fixed time apart, then asks the window to close as a window manager would.
// Returns the exit code: 0, or 1 when there is no display or no such window.
int SendKeyScript(const char* title, const std::string& script);

}  // namespace sdlbench
