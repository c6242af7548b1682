#pragma once
#include <string>

#include "harness/XClient.h"

struct wl_display;
struct wl_registry;
struct org_kde_kwin_fake_input;

namespace e2e {

// Keys and clicks for a KWin session, through KWin's fake-input protocol (offered to every client
// where KWIN_WAYLAND_NO_PERMISSION_CHECKS is set): they reach whichever window has the focus,
// native or on Xwayland, as a real keyboard's and mouse's would.
class FakeInput {
  public:
    // Connects to the compositor at `socket` in `runtimeDir`; throws std::runtime_error where the
    // compositor does not offer the protocol.
    FakeInput(const std::string& runtimeDir, const std::string& socket);
    ~FakeInput();
    FakeInput(const FakeInput&) = delete;
    FakeInput& operator=(const FakeInput&) = delete;

    void Press(Key key);
    void Hold(Key key);
    void Release(Key key);
    // A left click at (x, y) of the desktop, in its logical units.
    void Click(int x, int y);

  private:
    void Send(int evdevCode, bool pressed);
    void Flush();

    wl_display* display_ = nullptr;
    wl_registry* registry_ = nullptr;
    org_kde_kwin_fake_input* input_ = nullptr;
};

}  // namespace e2e
