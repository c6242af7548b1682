#pragma once
#include <memory>
#include <string>

#include "harness/Capture.h"
#include "harness/ChildProcess.h"
#include "harness/GameProcess.h"
#include "harness/XClient.h"
#include "harness/XvfbSession.h"

namespace e2e {

// A private Wayland compositor: weston with its X11 backend and no panel, its output a window
// on an Xvfb of its own, with a runtime directory of its own. The output is 640 x 720 in the
// compositor's units, `scale` device pixels to the unit. The game reaches it through
// GameEnvironment alone; keys go in through XTest on the output window and pictures are read from
// it.
//
// The compositor gives the keyboard to each window as it maps, so keys reach the game once its
// window shows, with no click. The output window holds the X keyboard focus from before any client
// connects to the end: the backend takes a focus change of its window for the seat losing and
// regaining the keyboard, and the client that held it need not get it back.
class WestonSession {
  public:
    // The keyboard's repeat delay and interval the compositor gives its clients. The delay is
    // four intervals, so that repeats which ignore it come two or more too many to pass.
    static constexpr int kRepeatDelayMs = 1000;
    static constexpr int kRepeatIntervalMs = 250;  // slow enough to see every repeat

    explicit WestonSession(int scale = 1);
    ~WestonSession();
    WestonSession(const WestonSession&) = delete;
    WestonSession& operator=(const WestonSession&) = delete;

    int Scale() const { return scale_; }
    // The X display the output window is on, which a test may offer the game beside the
    // compositor.
    std::string XDisplayName() const { return xvfb_.DisplayName(); }
    XClient& X() { return *x_; }
    WindowId Output() const { return output_; }
    Capture Grab() { return x_->Grab(output_); }
    // Clicks at (x, y) of the output, in its pixels, as a player activates a window, and puts
    // the pointer back in its corner. Lands where asked at any scale (see PointAt).
    void Click(int x, int y);
    // Another program's window on the compositor: weston's own small test client, which takes the
    // keyboard as it maps. It runs until the returned process is destroyed.
    ChildProcess StartOtherWindow() const;
    // The side of that window's square, in the compositor's logical pixels.
    static constexpr int kOtherWindowSide = 250;
    // Ends the compositor, as when the session ends under a running program.
    void EndCompositor();
    // Only WAYLAND_DISPLAY and XDG_RUNTIME_DIR lead to the compositor; no X display is set.
    GameProcess::Environment GameEnvironment() const;

  private:
    // Puts the compositor's pointer at (x, y) of the output. The backend moves its pointer by
    // the steps between the X pointer's positions and takes a position as it is only where the X
    // pointer enters the output window: so the X pointer leaves the output first and enters it
    // at (x, y), and the compositor's pointer is there whatever came before.
    void PointAt(int x, int y);
    void ParkPointer();

    int scale_;
    XvfbSession xvfb_;
    TempDir runtimeDir_;
    std::string socket_;
    TempFile log_;
    std::unique_ptr<ChildProcess> weston_;
    std::unique_ptr<XClient> x_;
    WindowId output_ = 0;
};

}  // namespace e2e
