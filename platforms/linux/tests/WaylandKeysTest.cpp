#include <gtest/gtest.h>

#include <cstdint>

#include "platforms/linux/WaylandKeys.h"

namespace {

// Linux input key codes of keys away from the number pad, and of two of its keys.
constexpr std::uint32_t kEvdevA = 30;
constexpr std::uint32_t kEvdevEnter = 28;
constexpr std::uint32_t kEvdevKp4 = 75;
constexpr std::uint32_t kEvdevKpDot = 83;

// Keys by the symbol the layout puts on them, whatever the key's place: the game's keys, letters
// and digits of either case, the function keys, and a key the game has no code for.
TEST(WaylandKeysTest, MapsKeySymbolsToVirtualKeyCodes) {
    struct Case {
        xkb_keysym_t sym;
        std::uint16_t vk;
    };
    const Case cases[] = {
        {XKB_KEY_Return, fw::VK_RETURN},
        {XKB_KEY_KP_Enter, fw::VK_RETURN},
        {XKB_KEY_Escape, fw::VK_ESCAPE},
        {XKB_KEY_F1, fw::VK_F1},
        {XKB_KEY_F12, fw::VK_F1 + 11},
        {XKB_KEY_Left, fw::VK_LEFT},
        {XKB_KEY_Up, fw::VK_UP},
        {XKB_KEY_Right, fw::VK_RIGHT},
        {XKB_KEY_Down, fw::VK_DOWN},
        {XKB_KEY_Control_L, fw::VK_CONTROL},
        {XKB_KEY_Control_R, fw::VK_CONTROL},
        {XKB_KEY_space, fw::VK_SPACE},
        {XKB_KEY_Shift_R, fw::VK_SHIFT},
        {XKB_KEY_a, 'A'},
        {XKB_KEY_Z, 'Z'},
        {XKB_KEY_0, '0'},
        {XKB_KEY_9, '9'},
        {XKB_KEY_Pause, fw::VK_PAUSE},
        {XKB_KEY_XF86AudioRaiseVolume, 0},
        {XKB_KEY_NoSymbol, 0},
    };
    for (const Case& c : cases) {
        for (const bool numLock : {true, false}) {
            EXPECT_EQ(fw::VirtualKeyFromXkb(kEvdevA, c.sym, numLock), c.vk)
                << "keysym 0x" << std::hex << c.sym;
        }
    }
    EXPECT_EQ(fw::VirtualKeyFromXkb(kEvdevEnter, XKB_KEY_Return, false), fw::VK_RETURN);
}

// The number pad is known by its place, not by the symbol the layout gives it: digits with
// NumLock on, the keys printed below them with it off, so that 4, 6, 8 and 2 steer like the
// arrows only while NumLock is off.
TEST(WaylandKeysTest, NumberPadFollowsNumLockByItsPlace) {
    struct Case {
        std::uint32_t evdev;
        std::uint16_t on;
        std::uint16_t off;
    };
    const Case cases[] = {
        {82, fw::VK_NUMPAD0, fw::VK_INSERT},          {79, fw::VK_NUMPAD0 + 1, fw::VK_END},
        {80, fw::VK_NUMPAD0 + 2, fw::VK_DOWN},        {81, fw::VK_NUMPAD0 + 3, fw::VK_NEXT},
        {kEvdevKp4, fw::VK_NUMPAD0 + 4, fw::VK_LEFT}, {76, fw::VK_NUMPAD0 + 5, fw::VK_CLEAR},
        {77, fw::VK_NUMPAD0 + 6, fw::VK_RIGHT},       {71, fw::VK_NUMPAD0 + 7, fw::VK_HOME},
        {72, fw::VK_NUMPAD0 + 8, fw::VK_UP},          {73, fw::VK_NUMPAD0 + 9, fw::VK_PRIOR},
        {kEvdevKpDot, fw::VK_DECIMAL, fw::VK_DELETE},
    };
    for (const Case& c : cases) {
        // Whatever symbol the layout reports for the key.
        for (const xkb_keysym_t sym : {XKB_KEY_KP_4, XKB_KEY_KP_Left, XKB_KEY_NoSymbol}) {
            EXPECT_EQ(fw::VirtualKeyFromXkb(c.evdev, sym, true), c.on) << "evdev " << c.evdev;
            EXPECT_EQ(fw::VirtualKeyFromXkb(c.evdev, sym, false), c.off) << "evdev " << c.evdev;
        }
    }
}

}  // namespace
