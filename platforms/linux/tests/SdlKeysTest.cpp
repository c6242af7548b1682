#include <gtest/gtest.h>

#include <SDL.h>

#include "platforms/linux/SdlKeys.h"

namespace {

TEST(KeysTest, MapsSdlKeysToVirtualKeyCodes) {
    struct Case {
        SDL_Keycode sdl;
        std::uint16_t vk;
    };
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

// The number pad gives digits with NumLock on and the keys printed below them with it off, so
// that 4, 6, 8 and 2 steer like the arrows only while NumLock is off.
TEST(KeysTest, NumberPadFollowsNumLock) {
    struct Case {
        SDL_Keycode sdl;
        std::uint16_t on;
        std::uint16_t off;
    };
    const Case cases[] = {
        {SDLK_KP_4, 100, fw::VK_LEFT},
        {SDLK_KP_6, 102, fw::VK_RIGHT},
        {SDLK_KP_8, 104, fw::VK_UP},
        {SDLK_KP_2, 98, fw::VK_DOWN},
        {SDLK_KP_0, 96, fw::VK_INSERT},
        {SDLK_KP_1, 97, fw::VK_END},
        {SDLK_KP_3, 99, fw::VK_NEXT},
        {SDLK_KP_5, 101, fw::VK_CLEAR},
        {SDLK_KP_7, 103, fw::VK_HOME},
        {SDLK_KP_9, 105, fw::VK_PRIOR},
        {SDLK_KP_PERIOD, 110, fw::VK_DELETE},
        // Keys off the digit block do not change with NumLock.
        {SDLK_KP_ENTER, 13, 13},
        {SDLK_LEFT, 37, 37},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(fw::VirtualKeyFromSdl(c.sdl, true), c.on) << SDL_GetKeyName(c.sdl);
        EXPECT_EQ(fw::VirtualKeyFromSdl(c.sdl, false), c.off) << SDL_GetKeyName(c.sdl);
    }
}

}  // namespace
