/*
 * Checks that fw::VirtualKeyFromSdl turns SDL key codes into Windows virtual-key numbers, with
 * left and right Ctrl sharing 17 and both Enter keys 13.
 */
#include <gtest/gtest.h>

#include <SDL.h>

#include "framework/SdlKeys.h"

namespace {

TEST(KeysTest, MapsSdlKeysToVirtualKeyCodes) {
    struct Case {
        SDL_Keycode sdl;
        std::uint16_t vk;
    };
    // SDLK_a is 97 but must give 65, the code of 'A'; the volume key gives 0.
    const Case cases[] = {
        {SDLK_RETURN, 13}, {SDLK_KP_ENTER, 13}, {SDLK_F1, 112},     {SDLK_ESCAPE, 27},
        {SDLK_LEFT, 37},   {SDLK_UP, 38},       {SDLK_RIGHT, 39},   {SDLK_DOWN, 40},
        {SDLK_LCTRL, 17},  {SDLK_RCTRL, 17},    {SDLK_SPACE, 32},   {SDLK_a, 'A'},
        {SDLK_z, 'Z'},     {SDLK_0, '0'},       {SDLK_9, '9'},      {SDLK_F12, 123},
        {SDLK_LSHIFT, 16}, {SDLK_KP_9, 105},    {SDLK_VOLUMEUP, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(fw::VirtualKeyFromSdl(c.sdl), c.vk) << SDL_GetKeyName(c.sdl);
    }
}

}  // namespace
