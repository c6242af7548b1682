#pragma once
#include <memory>
#include <optional>
#include <string>

#include "DBusClient.h"
#include "FakeInput.h"
#include "harness/Capture.h"
#include "harness/ChildProcess.h"
#include "harness/GameProcess.h"

namespace e2e {

// A private Plasma compositor: KWin (kwin_wayland) on a virtual output of its own, with its
// Xwayland, its own D-Bus session bus and runtime directory. It must run in a mount namespace
// of the test's own with a /tmp of its own (PrivateDesktop.h): KWin puts its Xwayland on :0.
// Keys and clicks go in through KWin's fake input, pictures come from its ScreenShot2 D-Bus
// interface, the scale is set through kscreen-doctor, and what KWin knows of a window is asked
// of it by a script.
class KwinSession {
  public:
    // An output of `width` x `height` device pixels at scale 1.
    KwinSession(int width, int height);
    ~KwinSession();
    KwinSession(const KwinSession&) = delete;
    KwinSession& operator=(const KwinSession&) = delete;

    // The game natively (WAYLAND_DISPLAY and DISPLAY both set, as Plasma sets them), or on
    // Xwayland (SDL_VIDEODRIVER=x11).
    GameProcess::Environment GameEnvironment(bool xwayland) const;
    FakeInput& Input() { return *input_; }
    // The whole desktop at its device pixels.
    Capture Grab();
    // The output's scale, through kscreen-doctor as a player's settings set it; true once KWin
    // took it.
    bool SetScale(int scale);
    // Runs `script` (KWin's JavaScript, which may print lines with print()) and returns what
    // it printed, once it has printed a line "done".
    std::string RunScript(const std::string& script);
    // What KWin printed.
    std::string Log() const { return log_.Read(); }

  private:
    std::string runtimeDir_;
    std::string busAddress_;
    TempFile log_;
    std::unique_ptr<ChildProcess> bus_;
    std::unique_ptr<ChildProcess> kwin_;
    std::unique_ptr<DBusClient> dbus_;
    std::unique_ptr<FakeInput> input_;
    int scripts_ = 0;
};

}  // namespace e2e
