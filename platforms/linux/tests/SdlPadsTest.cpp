#include <gtest/gtest.h>

#include <SDL.h>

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
        EXPECT_EQ(fw::PadButtonFromSdl(c.sdl), c.button)
            << SDL_GameControllerGetStringForButton(c.sdl);
    }
}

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
        EXPECT_NEAR(out->value, c.expected, 1e-4) << name << " " << c.value;
    }

    SDL_Event joystick{};
    joystick.type = SDL_JOYAXISMOTION;
    joystick.jaxis.axis = 0;
    joystick.jaxis.value = 32767;
    EXPECT_FALSE(fw::PadEventFromSdl(joystick, 0));
}

}  // namespace
