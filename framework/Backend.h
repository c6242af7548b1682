#pragma once
#include <cstdint>
#include <optional>
#include <string>

#include "framework/Pad.h"

namespace fw {

class Bitmap;
struct TIcon;

struct InputEvent {
    // Resized: the user or the desktop changed the window's size (maximised it, say).
    // FocusGained, FocusLost: the window got or lost the keyboard focus. The window has no focus
    // until a FocusGained: a backend whose window has the focus as it opens reports one then.
    // Keys need neither (backends filter them with FocusKeyFilter); controllers act only while
    // the window has the focus, and a control held as the focus arrives presses nothing.
    //
    // The controller's events, for the pad numbered `pad`:
    //   PadAdded       a controller came (also one found as the window opens); `pad` is an id
    //                  the backend never gives another controller while this one is attached
    //   PadRemoved     it went away; nothing more comes for that id. The framework releases
    //                  whatever it held, so no PadButtonUp need come first
    //   PadButtonDown  `button` went down (only PadButton values before StickUp)
    //   PadButtonUp    `button` came up
    //   PadAxisMoved   `axis` of the left stick now stands at `value`, in [-1, 1] with the
    //                  signs of PadAxis (negative left and up), 0 at rest
    // Buttons already down as a controller is added, and axes away from rest, are reported
    // after its PadAdded as downs and moves, and act. A press and its release that both come
    // between two polls are reported as a down then an up where the platform keeps them (SDL's
    // event queue does); the framework counts such a press once.
    enum class Kind {
        Quit,
        KeyDown,
        Exposed,
        Resized,
        FocusGained,
        FocusLost,
        PadAdded,
        PadRemoved,
        PadButtonDown,
        PadButtonUp,
        PadAxisMoved,
    };
    Kind kind = Kind::Quit;
    std::uint16_t key = 0;         // virtual-key code of a KeyDown
    std::int64_t timestampUs = 0;  // when the platform saw the event, on the steady clock; for
                                   // a change found by polling, the time of that poll
    int width = 0;                 // the new client size of a Resized, in the form's pixels
    int height = 0;
    int pad = 0;  // which controller, for the Pad kinds
    PadButton button = PadButton::DpadUp;
    PadAxis axis = PadAxis::LeftX;
    float value = 0;  // the axis's new position, for PadAxisMoved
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
    //
    // Controllers are read inside this wait; the application never asks for a poll. A
    // platform that tells of controller changes itself delivers them as they come. One that
    // must be polled (SDL's game controllers with SDL_HINT_AUTO_UPDATE_JOYSTICKS at 0, XInput,
    // the Gamepad API) polls only while a controller is attached, every 8 to 16 ms: it cuts
    // its wait at the next poll, turns what changed since the last poll into events, and
    // waits on for the rest of timeoutUs if nothing changed. With no controller attached it
    // polls nothing and adds no wake-up: it finds a controller that comes through the
    // platform's notification of it, so that idle costs stay as without controllers. A button down
    // and up within a poll is then a press, and reaches a frame within one poll interval plus one
    // frame. A controller API whose set-up takes time (XInput's first call) is started so
    // that it does not delay the first frame.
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
    // How held controller directions repeat: the desktop keyboard's repeat delay and interval
    // where the platform gives them (the X server's or the Wayland seat's repeat, Windows'
    // keyboard delay and speed), kDefaultPadRepeat where it does not. Asked at each press that
    // will repeat, so that a change in the desktop's settings applies from the next press. The
    // repeats themselves are the framework's, on the application's timers.
    virtual PadRepeatTiming PadRepeat() const { return kDefaultPadRepeat; }
    // What the window shows in words changed: `part` (a name the form gives it, such as
    // "message") now says `text`, empty when it shows nothing. Called after the frame that
    // shows the change is presented, never again for the same text. For a platform that passes
    // the words to assistive technology (the browser's page, to a screen reader); the others
    // ignore them.
    virtual void SpokenTextChanged(const std::string& /*part*/, const std::string& /*text*/) {}
};

}  // namespace fw
