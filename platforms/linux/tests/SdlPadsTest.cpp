/*
 * Checks how SDL's game-controller events become the framework's InputEvents, on events built by
 * hand, so that no controller has to be plugged in. The first tests cover the translation of a
 * button code, then of whole button and axis events, where an empty optional means that the game
 * gets nothing. The last covers the order of stick moves polled together: Move and Down build the
 * queue, OrderStickMoves rearranges it, and Describe turns it into text to compare.
 */
#include <gtest/gtest.h>

#include <SDL.h>

#include <deque>
#include <string>

#include "platforms/linux/SdlPads.h"

namespace {

using fw::InputEvent;
using fw::PadAxis;
using fw::PadButton;

// Every button of SDL's standard layout, by position; the ones the game leaves alone give
// nothing, so that a stick's press or a paddle never acts as another control.
TEST(SdlPadsTest, ButtonsByPosition) {
    struct Case {
        SDL_GameControllerButton sdl;
        std::optional<PadButton> button;
    };
    const Case cases[] = {
        {SDL_CONTROLLER_BUTTON_A, PadButton::South},
        {SDL_CONTROLLER_BUTTON_B, PadButton::East},
        {SDL_CONTROLLER_BUTTON_X, PadButton::West},
        {SDL_CONTROLLER_BUTTON_Y, PadButton::North},
        {SDL_CONTROLLER_BUTTON_BACK, PadButton::Back},
        {SDL_CONTROLLER_BUTTON_GUIDE, PadButton::Guide},
        {SDL_CONTROLLER_BUTTON_START, PadButton::Start},
        {SDL_CONTROLLER_BUTTON_LEFTSHOULDER, PadButton::LeftShoulder},
        {SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, PadButton::RightShoulder},
        {SDL_CONTROLLER_BUTTON_DPAD_UP, PadButton::DpadUp},
        {SDL_CONTROLLER_BUTTON_DPAD_DOWN, PadButton::DpadDown},
        {SDL_CONTROLLER_BUTTON_DPAD_LEFT, PadButton::DpadLeft},
        {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, PadButton::DpadRight},
        {SDL_CONTROLLER_BUTTON_LEFTSTICK, std::nullopt},
        {SDL_CONTROLLER_BUTTON_RIGHTSTICK, std::nullopt},
        {SDL_CONTROLLER_BUTTON_MISC1, std::nullopt},
        {SDL_CONTROLLER_BUTTON_PADDLE1, std::nullopt},
        {SDL_CONTROLLER_BUTTON_TOUCHPAD, std::nullopt},
        {SDL_CONTROLLER_BUTTON_INVALID, std::nullopt},
    };
    for (const Case& c : cases) {
        // Both sides are optionals, so a row with nullopt passes only when the mapping gives no
        // button at all.
        EXPECT_EQ(fw::PadButtonFromSdl(c.sdl), c.button)
            << SDL_GameControllerGetStringForButton(c.sdl);
    }
}

// The pad's number comes from the event's `which` and the time from the second argument: the
// event's own timestamp stays 0 here, yet 1234 is expected.
TEST(SdlPadsTest, ButtonEventsNameThePadAndTheDirection) {
    SDL_Event ev{};
    ev.type = SDL_CONTROLLERBUTTONDOWN;
    ev.cbutton.which = 7;
    ev.cbutton.button = SDL_CONTROLLER_BUTTON_B;
    auto down = fw::PadEventFromSdl(ev, 1234);
    ASSERT_TRUE(down);
    EXPECT_EQ(down->kind, InputEvent::Kind::PadButtonDown);
    EXPECT_EQ(down->pad, 7);
    EXPECT_EQ(down->button, PadButton::East);
    EXPECT_EQ(down->timestampUs, 1234);

    ev.type = SDL_CONTROLLERBUTTONUP;
    auto up = fw::PadEventFromSdl(ev, 1300);
    ASSERT_TRUE(up);
    EXPECT_EQ(up->kind, InputEvent::Kind::PadButtonUp);
    EXPECT_EQ(up->button, PadButton::East);

    // The event is still a button-up here, so an unmapped button's release must be dropped too.
    ev.cbutton.button = SDL_CONTROLLER_BUTTON_LEFTSTICK;
    EXPECT_FALSE(fw::PadEventFromSdl(ev, 1300));
}

// The left stick in [-1, 1], negative left and up as SDL has it; the right stick and the
// triggers, and the raw joystick's own events, give nothing.
TEST(SdlPadsTest, LeftStickAxesWithTheScreensSigns) {
    struct Case {
        SDL_GameControllerAxis sdl;
        Sint16 value;
        std::optional<PadAxis> axis;
        float expected;
    };
    // The range is lopsided, -32768 to 32767, yet both ends must come out as a full 1 in
    // magnitude.
    const Case cases[] = {
        {SDL_CONTROLLER_AXIS_LEFTX, -32768, PadAxis::LeftX, -1.0f},
        {SDL_CONTROLLER_AXIS_LEFTX, 32767, PadAxis::LeftX, 1.0f},
        {SDL_CONTROLLER_AXIS_LEFTX, 0, PadAxis::LeftX, 0.0f},
        {SDL_CONTROLLER_AXIS_LEFTY, -32768, PadAxis::LeftY, -1.0f},  // up
        {SDL_CONTROLLER_AXIS_LEFTY, 16384, PadAxis::LeftY, 0.5f},    // half way down
        {SDL_CONTROLLER_AXIS_RIGHTX, 32767, std::nullopt, 0},
        {SDL_CONTROLLER_AXIS_RIGHTY, 32767, std::nullopt, 0},
        {SDL_CONTROLLER_AXIS_TRIGGERLEFT, 32767, std::nullopt, 0},
        {SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 32767, std::nullopt, 0},
    };
    for (const Case& c : cases) {
        SDL_Event ev{};
        ev.type = SDL_CONTROLLERAXISMOTION;
        ev.caxis.which = 3;
        ev.caxis.axis = static_cast<Uint8>(c.sdl);
        ev.caxis.value = c.value;
        const auto out = fw::PadEventFromSdl(ev, 0);
        const char* name = SDL_GameControllerGetStringForAxis(c.sdl);
        if (!c.axis) {
            EXPECT_FALSE(out) << name;
            continue;
        }
        ASSERT_TRUE(out) << name;
        EXPECT_EQ(out->kind, InputEvent::Kind::PadAxisMoved) << name;
        EXPECT_EQ(out->pad, 3) << name;
        EXPECT_EQ(out->axis, *c.axis) << name;
        // 16384 is 0.5 when divided by 32768 and about 0.500015 when divided by 32767; the
        // tolerance admits either.
        EXPECT_NEAR(out->value, c.expected, 1e-4) << name << " " << c.value;
    }

    // SDL reports a device opened as a game controller through joystick events as well, so taking
    // these too would count one push twice.
    SDL_Event joystick{};
    joystick.type = SDL_JOYAXISMOTION;
    joystick.jaxis.axis = 0;
    joystick.jaxis.value = 32767;
    EXPECT_FALSE(fw::PadEventFromSdl(joystick, 0));
}

InputEvent Move(int pad, PadAxis axis, float value) {
    InputEvent ev{InputEvent::Kind::PadAxisMoved};
    ev.pad = pad;
    ev.axis = axis;
    ev.value = value;
    return ev;
}

InputEvent Down(int pad, PadButton button) {
    InputEvent ev{InputEvent::Kind::PadButtonDown};
    ev.pad = pad;
    ev.button = button;
    return ev;
}

// Writes each event as pad, axis letter and value in hundredths, or as pad, "b" and button number,
// with a space after each: a move of pad 1 to 0.9 on LeftY gives "1y90 ". Presses and releases
// look alike.
std::string Describe(const std::deque<InputEvent>& events) {
    std::string out;
    for (const InputEvent& ev : events) {
        if (ev.kind == InputEvent::Kind::PadAxisMoved) {
            out += std::to_string(ev.pad) + (ev.axis == PadAxis::LeftX ? "x" : "y") +
                   std::to_string(static_cast<int>(ev.value * 100)) + " ";
        } else {
            // The number is the enumerator's value, so the "1b4" expected below depends on the
            // order of PadButton.
            out += std::to_string(ev.pad) + "b" + std::to_string(static_cast<int>(ev.button)) + " ";
        }
    }
    return out;
}

// A diagonal push comes from SDL as one axis after the other; what the framework reads of the
// stick between them must already point the way the push ends. Nothing else moves: a flick
// within one poll keeps its way out and back.
TEST(SdlPadsTest, OfAPairOfStickMovesTheFartherFromRestComesFirst) {
    const auto x = PadAxis::LeftX;
    const auto y = PadAxis::LeftY;
    struct Case {
        const char* what;
        std::deque<InputEvent> polled;
        const char* expected;
    };
    // Distance from rest is a magnitude: -0.9 then 0.6 stays as it is, while -0.6 then 0.9 is
    // swapped. With 0 then 0.95 swapped, a stick going from full right to down does not read as
    // centred in between. Moves of different pads, or with a button between them, keep their order
    // even where the later one is farther.
    const Case cases[] = {
        {"mostly down", {Move(1, x, -0.6f), Move(1, y, 0.9f)}, "1y90 1x-60 "},
        {"mostly left", {Move(1, x, -0.9f), Move(1, y, 0.6f)}, "1x-90 1y60 "},
        {"back to rest as the other axis leaves it",
         {Move(1, x, 0.0f), Move(1, y, 0.95f)},
         "1y95 1x0 "},
        {"a flick out and back", {Move(1, x, -1.0f), Move(1, x, 0.0f)}, "1x-100 1x0 "},
        {"a diagonal and its return",
         {Move(1, x, -0.5f), Move(1, y, 1.0f), Move(1, x, 0.0f), Move(1, y, 0.0f)},
         "1y100 1x-50 1x0 1y0 "},
        {"two pads", {Move(1, x, 0.3f), Move(2, y, -1.0f)}, "1x30 2y-100 "},
        {"a button between",
         {Move(1, x, 0.3f), Down(1, PadButton::South), Move(1, y, 0.8f)},
         "1x30 1b4 1y80 "},
    };
    for (const Case& c : cases) {
        // A copy, as OrderStickMoves changes the queue it is given and the cases are const.
        std::deque<InputEvent> events = c.polled;
        fw::OrderStickMoves(events);
        EXPECT_EQ(Describe(events), c.expected) << c.what;
    }
}

}  // namespace
