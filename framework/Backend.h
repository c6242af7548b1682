#pragma once
#include <cstdint>
#include <optional>
#include <string>

namespace fw {

class Bitmap;
struct TIcon;

struct InputEvent {
    // Resized: the user or the desktop changed the window's size (maximised it, say).
    enum class Kind { Quit, KeyDown, Exposed, Resized };
    Kind kind = Kind::Quit;
    std::uint16_t key = 0;         // virtual-key code of a KeyDown
    std::int64_t timestampUs = 0;  // when the platform saw the event, on the steady clock
    int width = 0;                 // the new client size of a Resized, in the form's pixels
    int height = 0;
};

struct WindowSpec {
    std::string caption;
    int left = 0;
    int top = 0;
    int clientWidth = 0;
    int clientHeight = 0;
    // The frame the form allows around its client area; left and top place the frame's corner.
    int frameWidth = 0;
    int frameHeight = 0;
    const TIcon* icon = nullptr;
};

// What the application needs of the platform: one window, its input and the presenting of
// composed frames. The window may be maximised; it is never made smaller than it was opened.
// A desktop that enlarges programs N times shows each pixel of a frame as an N x N square;
// the form knows nothing of it. The platform's window in the program (platforms/<name>), a
// headless one in tests.
class Backend {
  public:
    virtual ~Backend() = default;
    virtual void OpenWindow(const WindowSpec& window) = 0;
    virtual void SetCaption(const std::string& caption) = 0;
    virtual void SetClientSize(int width, int height) = 0;
    virtual void SetIcon(const TIcon& icon) = 0;
    // Waits up to timeoutUs microseconds (-1: without limit, 0: not at all) for the next input
    // event. The wait must not end late by a millisecond: timers of 1 ms rely on it.
    virtual std::optional<InputEvent> WaitEvent(std::int64_t timeoutUs) = 0;
    // Shows a frame of the current client size. Throws FatalError when the window can never
    // show one, so that the program does not run unseen.
    virtual void Present(const Bitmap& frame) = 0;
    // Where the platform can lend the window's own memory for a frame of this size, a picture
    // over it (0x00RRGGBB pixels, rows without padding, holding an earlier frame or nothing
    // defined) that PresentComposed then shows: the frame is composed in place, not copied.
    // nullptr where it cannot; Present is used then. Valid until the next call to either.
    virtual Bitmap* ComposeTarget(int /*width*/, int /*height*/) { return nullptr; }
    virtual void PresentComposed() {}
    // Refresh rate of the display showing the window, in Hz.
    virtual int RefreshHz() const = 0;
};

}  // namespace fw
