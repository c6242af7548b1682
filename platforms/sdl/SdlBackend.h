#pragma once
#include <memory>
#include <optional>
#include <set>

#include "framework/Backend.h"
#include "framework/Bitmap.h"
#include "framework/FocusKeyFilter.h"
#include "platforms/sdl/SdlWaylandShm.h"
#include "platforms/sdl/SdlX11.h"

struct SDL_Window;
union SDL_Event;

namespace fw {

// A real window through SDL2. Construction fails with FatalError when there is no display.
//
// On X11 frames are copied into the window's surface in memory. Under Wayland SDL has no such
// surface, so frames go to the compositor in buffers of shared memory. Either way a desktop that
// enlarges programs N times (Xft.dpi on X11, the output scale under Wayland) gets each pixel of
// a frame as a crisp N x N square: on X11 the window is made N times larger here, under Wayland
// the compositor is given a buffer of N times the window's size.
class SdlBackend final : public Backend {
  public:
    // `windowClass` names the program to the desktop, which matches it against the StartupWMClass
    // of desktop entries: it becomes the X11 window class (and, under Wayland, SDL's app id).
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

    // Device pixels per pixel of a frame: the desktop's integer scale (1 before the first frame).
    int Scale() const { return scale_; }

  private:
    // Waits for the next SDL event until `deadlineUs` on the steady clock (-1: without limit).
    bool NextEvent(SDL_Event& ev, std::int64_t deadlineUs);
    // The event the application sees for `ev`, if any.
    std::optional<InputEvent> Translate(const SDL_Event& ev, std::int64_t nowUs);
    void PresentToSurface(const Bitmap& frame);
    // Whether the desktop auto-repeats `key` itself; `xKeyPress` is its X key press on X11.
    bool DesktopRepeats(int key, std::optional<unsigned> xKeyPress) const;
    // Gives the key filter the desktop's repeat delay and interval for its own repeats.
    void ReadRepeatTiming();

    // Window pixels to frame pixels, rounded up so that frames cover the whole window.
    int ToFramePixels(int windowPixels) const { return (windowPixels + scale_ - 1) / scale_; }

    SDL_Window* window_ = nullptr;
    std::unique_ptr<WaylandShmPresenter> wayland_;  // under Wayland, which has no window surface
    bool onX11_ = false;
    // On X11: the window's size is N times the form's. Under Wayland the window keeps the form's
    // size and the compositor's buffer scale is read at every present.
    bool scalesWindow_ = false;
    int scale_ = 1;
    bool windowLost_ = false;
    std::optional<unsigned> xKeyPress_;  // the keycode of the last event, an X key press
    // Under Wayland: the modifiers held as the focus arrived and not released since.
    std::set<int> heldAtFocus_;
    X11RepeatedKeys xRepeatedKeys_;  // the keys the X server auto-repeats
    FocusKeyFilter focusKeys_;
    Bitmap enlarged_;  // an enlarged frame, for a window surface of another pixel format
    Bitmap target_;    // over the window's memory, where a frame is composed in place
};

}  // namespace fw
