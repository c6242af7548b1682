#pragma once
#include <deque>
#include <memory>
#include <optional>

#include "framework/Backend.h"
#include "framework/Bitmap.h"
#include "framework/FocusKeyFilter.h"
#include "platforms/linux/SdlPads.h"
#include "platforms/linux/SdlX11.h"

struct SDL_Window;
union SDL_Event;

namespace fw {

// A real window on X11 through SDL2 (under Wayland the window is the game's own: WaylandWindow).
// Construction fails with FatalError when there is no display.
//
// Frames are composed in, or copied into, the window's surface in memory. A desktop that
// enlarges programs N times (Xft.dpi) gets each pixel of a frame as a crisp N x N square: the
// window is made N times larger here.
class SdlBackend final : public Backend {
  public:
    // `windowClass` names the program to the desktop, which matches it against the StartupWMClass
    // of desktop entries: it becomes the X11 window class.
    // Empty leaves SDL's default; a class the user has set in the environment stays.
    explicit SdlBackend(const std::string& windowClass = {});
    ~SdlBackend() override;
    SdlBackend(const SdlBackend&) = delete;
    SdlBackend& operator=(const SdlBackend&) = delete;

    void OpenWindow(const WindowSpec& window) override;
    void SetCaption(const std::string& caption) override;
    void SetClientSize(int width, int height) override;
    void SetIcon(const TIcon& icon) override;
    std::optional<InputEvent> WaitEvent(std::int64_t timeoutUs) override;
    void Present(const Bitmap& frame) override;
    Bitmap* ComposeTarget(int width, int height) override;
    void PresentComposed() override;
    int RefreshHz() const override;
    PadRepeatTiming PadRepeat() const override;

    // Device pixels per pixel of a frame: the desktop's integer scale (1 before the first frame).
    int Scale() const { return scale_; }

  private:
    // Waits for the next SDL event until `deadlineUs` on the steady clock (-1: without limit),
    // or until the controllers' watch is readable, which sets `watchReadable`.
    bool NextEvent(SDL_Event& ev, std::int64_t deadlineUs, bool& watchReadable, bool& quiet);
    // The same in SDL's own wait, where the X connection is not known (no window yet).
    bool WaitInSdl(SDL_Event& ev, std::int64_t deadlineUs);
    // The event the application sees for `ev`, if any.
    std::optional<InputEvent> Translate(const SDL_Event& ev, std::int64_t nowUs);
    void PresentToSurface(const Bitmap& frame);
    // Whether the desktop auto-repeats the key itself; `xKeyPress` is its X key press on X11.
    bool DesktopRepeats(std::optional<unsigned> xKeyPress) const;
    // Gives the key filter the desktop's repeat delay and interval for its own repeats.
    void ReadRepeatTiming();

    // Window pixels to frame pixels, rounded up so that frames cover the whole window.
    int ToFramePixels(int windowPixels) const { return (windowPixels + scale_ - 1) / scale_; }

    SDL_Window* window_ = nullptr;
    bool onX11_ = false;
    // The window's size is N times the form's.
    int scale_ = 1;
    std::optional<unsigned> xKeyPress_;  // the keycode of the last event, an X key press
    X11RepeatedKeys xRepeatedKeys_;      // the keys the X server auto-repeats
    FocusKeyFilter focusKeys_;
    Bitmap enlarged_;  // an enlarged frame, for a window surface of another pixel format
    Bitmap target_;    // over the window's memory, where a frame is composed in place
    const void* preparedPixels_ = nullptr;  // the window memory last readied to be written
    int xConnection_ = -1;                  // the X connection's descriptor, once the window is
    bool framePresented_ = false;           // the controllers start after the first frame
    std::unique_ptr<SdlPads> pads_ = std::make_unique<SdlPads>();
    std::deque<InputEvent> padEvents_;
};

}  // namespace fw
