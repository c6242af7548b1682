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
class WestonSession {
  public:
    // The keyboard's repeat delay and interval the compositor gives its clients.
    static constexpr int kRepeatDelayMs = 300;
    static constexpr int kRepeatIntervalMs = 250;  // slow enough to see every repeat

    explicit WestonSession(int scale = 1);
    ~WestonSession();
    WestonSession(const WestonSession&) = delete;
    WestonSession& operator=(const WestonSession&) = delete;

    int Scale() const { return scale_; }
    XClient& X() { return *x_; }
    WindowId Output() const { return output_; }
    Capture Grab() { return x_->Grab(output_); }
    // Clicks at (x, y) of the output, as a player activates a window, and puts the pointer
    // back in its corner. Lands where asked only at scale 1: the compositor moves its pointer
    // by the X pointer's steps, which it takes in its own units.
    void Click(int x, int y);
    // Ends the compositor, as when the session ends under a running program.
    void EndCompositor();
    // Only WAYLAND_DISPLAY and XDG_RUNTIME_DIR lead to the compositor; no X display is set.
    GameProcess::Environment GameEnvironment() const;

  private:
    void ParkPointer();

    int scale_;
    XvfbSession xvfb_;
    std::string runtimeDir_;
    std::string socket_;
    TempFile log_;
    std::unique_ptr<ChildProcess> weston_;
    std::unique_ptr<XClient> x_;
    WindowId output_ = 0;
};

}  // namespace e2e
