#pragma once
#include <cstdint>

namespace fw {

// The controls of a game controller of the standard layout (an Xbox-style pad), named by
// their position whatever their labels: the face buttons are south (A on an Xbox pad, cross
// on a PlayStation pad), east, west and north. Back is also called Select or View, Start
// Menu or Options, Guide the home or Xbox button.
//
// The last four are not buttons of the pad: the framework takes the left stick as a d-pad of
// its own and reports its directions as these. A backend never reports them; it reports the
// stick's axes (PadAxis), and button events name only the buttons up to Guide.
enum class PadButton : std::uint8_t {
    DpadUp,
    DpadDown,
    DpadLeft,
    DpadRight,
    South,
    East,
    West,
    North,
    LeftShoulder,
    RightShoulder,
    Back,
    Start,
    Guide,
    StickUp,
    StickDown,
    StickLeft,
    StickRight,
};
inline constexpr int kPadButtonCount = 17;
// The buttons a backend may report: every PadButton before StickUp.
inline constexpr int kPadPhysicalButtons = 13;

// The axes of the left stick. A backend reports each as a value in [-1, 1], 0 at rest, with
// the screen's sign: LeftX is negative to the left and positive to the right, LeftY negative
// up (away from the player) and positive down (towards the player). A platform whose own Y
// axis points up (XInput) negates it.
enum class PadAxis : std::uint8_t { LeftX, LeftY };

// How held pad directions repeat: the first repeat `delayUs` after the press, then one every
// `intervalUs`.
struct PadRepeatTiming {
    std::int64_t delayUs = 0;
    std::int64_t intervalUs = 0;
};
// Where the platform gives no keyboard repeat to follow (the browser), held directions repeat
// as the page's touch keys do.
inline constexpr PadRepeatTiming kDefaultPadRepeat{300'000, 50'000};

// What the form's pad handler receives for one control of one pad (TForm::OnPadButton).
enum class PadAction : std::uint8_t {
    Press,    // the control went down while the window had the focus
    Repeat,   // the framework's repeat of a held control that repeats (Pads::SetRepeating)
    Release,  // a pressed control came up while the window had the focus
    Cancel,   // a pressed control stopped counting without coming up: the focus went, or the
              // pad went away; the handler must not take it for the player's release
};

struct PadPress {
    int pad = 0;  // the backend's id of the pad (InputEvent::pad)
    PadButton button = PadButton::DpadUp;
    PadAction action = PadAction::Press;
};

}  // namespace fw
