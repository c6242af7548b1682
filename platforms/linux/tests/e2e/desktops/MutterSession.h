#pragma once
#include <memory>
#include <string>

#include "DBusClient.h"
#include "Desktop.h"
#include "SessionBus.h"
#include "harness/Capture.h"
#include "harness/ChildProcess.h"
#include "harness/GameProcess.h"
#include "harness/XClient.h"

namespace e2e {

// A private GNOME compositor: mutter --headless on a virtual monitor of its own, with its
// Xwayland, PipeWire and WirePlumber, its own D-Bus session bus and runtime directory. Like
// KwinSession it runs in namespaces of the test's own (mutter too puts Xwayland on :0). Keys go in
// through a RemoteDesktop session, pictures come from a ScreenCast stream of the monitor read by
// GStreamer's pipewiresrc, the scale is set through DisplayConfig.
class MutterSession final : public Desktop {
  public:
    // A monitor of `width` x `height` device pixels; scale 2 needs 2560 x 1600 or more.
    MutterSession(int width, int height);
    ~MutterSession();
    MutterSession(const MutterSession&) = delete;
    MutterSession& operator=(const MutterSession&) = delete;

    GameProcess::Environment GameEnvironment(bool xwayland) const override;
    void Press(Key key) override;
    // The monitor as last shown.
    Capture Grab() override;
    // Through DisplayConfig's ApplyMonitorsConfig.
    bool SetScale(int scale) override;
    // mutter's own key bindings: Super+Up and Alt+F4.
    void Maximise() override;
    void Close() override;
    // mutter tells neither; it gives the keyboard to each new window.
    bool GameFocused() override { return true; }
    std::string Describe() override { return ""; }
    std::string Log() const override { return log_.Read(); }

  private:
    void Key(int evdevCode, bool pressed);
    // Keys held together, pressed in order and released the other way.
    void Chord(int modifier, int key);
    std::unique_ptr<ChildProcess> Start(const std::string& program,
                                        const std::vector<std::string>& args, const TempFile& log);

    int width_;
    int height_;
    std::string runtimeDir_;
    TempFile log_;
    std::unique_ptr<SessionBus> bus_;
    std::unique_ptr<ChildProcess> pipewire_;
    std::unique_ptr<ChildProcess> wireplumber_;
    std::unique_ptr<ChildProcess> mutter_;
    std::unique_ptr<DBusClient> dbus_;
    std::string remoteSession_;
    std::unique_ptr<ChildProcess> recorder_;
    std::string framesDir_;
};

}  // namespace e2e
