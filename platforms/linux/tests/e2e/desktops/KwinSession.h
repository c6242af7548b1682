#pragma once
#include <memory>
#include <optional>
#include <string>

#include "DBusClient.h"
#include "Desktop.h"
#include "FakeInput.h"
#include "SessionBus.h"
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
class KwinSession final : public Desktop {
  public:
    // An output of `width` x `height` device pixels at scale 1.
    KwinSession(int width, int height);
    ~KwinSession();
    KwinSession(const KwinSession&) = delete;
    KwinSession& operator=(const KwinSession&) = delete;

    // The game natively (WAYLAND_DISPLAY and DISPLAY both set, as Plasma sets them), or on
    // Xwayland (SDL_VIDEODRIVER=x11).
    GameProcess::Environment GameEnvironment(bool xwayland) const override;
    void Press(Key key) override { input_->Press(key); }
    Capture Grab() override;
    // Through kscreen-doctor.
    bool SetScale(int scale) override;
    // KWin's own actions, through scripts.
    void Maximise() override;
    void Close() override;
    bool GameFocused() override;
    std::string Describe() override;
    // Runs `script` (KWin's JavaScript, which may print lines with print()) and returns what
    // it printed, once it has printed a line "done".
    std::string RunScript(const std::string& script);
    // What KWin printed.
    std::string Log() const override { return log_.Read(); }

  private:
    std::string runtimeDir_;
    std::string busAddress_;
    TempFile log_;
    std::unique_ptr<SessionBus> bus_;
    std::unique_ptr<ChildProcess> kwin_;
    std::unique_ptr<DBusClient> dbus_;
    std::unique_ptr<FakeInput> input_;
    int scripts_ = 0;
};

}  // namespace e2e
