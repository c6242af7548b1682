#pragma once
#include <memory>
#include <optional>
#include <string>

#include "framework/Backend.h"
#include "framework/Bitmap.h"

namespace fw {

// The game's window under a Wayland compositor, on wayland-client itself rather than SDL: SDL
// 2.26 makes every Wayland window an EGL window and so loads the GL driver, which the game,
// presenting frames in shared memory, never uses. The toplevel and its decorations come from
// libdecor (which draws them where the compositor does not), the keyboard and pointer from the
// seat (WaylandSeat). Frames go to the compositor in buffers of shared memory (ShmBuffers), each
// pixel enlarged to an N x N square where the output's scale is N. Game controllers come through
// SDL's game-controller layer without SDL's video (SdlPads), read in the window's own wait.
class WaylandWindow final : public Backend {
  public:
    // Connects to the compositor named by the environment; throws FatalError when there is
    // none to connect to, or it lacks what a window needs, a title bar included: the compositor's
    // own (xdg-decoration) or one libdecor's plugin draws.
    explicit WaylandWindow(const std::string& appId);
    ~WaylandWindow() override;
    WaylandWindow(const WaylandWindow&) = delete;
    WaylandWindow& operator=(const WaylandWindow&) = delete;

    void OpenWindow(const WindowSpec& window) override;
    void SetCaption(const std::string& caption) override;
    void SetClientSize(int width, int height) override;
    void SetIcon(const TIcon&) override {}
    std::optional<InputEvent> WaitEvent(std::int64_t timeoutUs) override;
    void Present(const Bitmap& frame) override;
    Bitmap* ComposeTarget(int width, int height) override;
    void PresentComposed() override;
    int RefreshHz() const override;
    PadRepeatTiming PadRepeat() const override;

    struct State;

  private:
    // Reads and dispatches what the compositor sent, waiting until `deadlineUs` on the steady
    // clock (-1: without limit) for something to arrive, from the compositor or the controllers'
    // watch. True if the watch is readable. Throws FatalError on a lost connection.
    bool Dispatch(std::int64_t deadlineUs);
    [[noreturn]] void ConnectionLost() const;

    std::unique_ptr<State> s_;
    Bitmap target_;
};

}  // namespace fw
