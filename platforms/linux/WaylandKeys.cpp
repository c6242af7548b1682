/*
 * Turns a key's Linux code and unshifted symbol into a virtual-key code. The number pad is settled
 * first, by position, in kPad; then letters, digits and function keys are computed from their
 * symbol ranges, and what is left is looked up in kFixed. No state is kept between calls.
 */
#include "platforms/linux/WaylandKeys.h"

#include <array>
#include <utility>

namespace fw {

namespace {

// The number pad by its Linux input key codes (linux/input-event-codes.h).
struct PadKey {
    std::uint32_t evdev;
    std::uint16_t numLockOn;
    std::uint16_t numLockOff;
};

constexpr std::array<PadKey, 11> kPad{{
    {82, VK_NUMPAD0, VK_INSERT},
    {79, VK_NUMPAD0 + 1, VK_END},
    {80, VK_NUMPAD0 + 2, VK_DOWN},
    {81, VK_NUMPAD0 + 3, VK_NEXT},
    {75, VK_NUMPAD0 + 4, VK_LEFT},
    {76, VK_NUMPAD0 + 5, VK_CLEAR},
    {77, VK_NUMPAD0 + 6, VK_RIGHT},
    {71, VK_NUMPAD0 + 7, VK_HOME},
    {72, VK_NUMPAD0 + 8, VK_UP},
    {73, VK_NUMPAD0 + 9, VK_PRIOR},
    {83, VK_DECIMAL, VK_DELETE},
}};

// Left and right modifiers share one code, so callers cannot tell them apart.
constexpr std::array<std::pair<xkb_keysym_t, std::uint16_t>, 25> kFixed{{
    {XKB_KEY_BackSpace, VK_BACK},    {XKB_KEY_Tab, VK_TAB},
    {XKB_KEY_Return, VK_RETURN},     {XKB_KEY_KP_Enter, VK_RETURN},
    {XKB_KEY_Shift_L, VK_SHIFT},     {XKB_KEY_Shift_R, VK_SHIFT},
    {XKB_KEY_Control_L, VK_CONTROL}, {XKB_KEY_Control_R, VK_CONTROL},
    {XKB_KEY_Alt_L, VK_MENU},        {XKB_KEY_Alt_R, VK_MENU},
    {XKB_KEY_Pause, VK_PAUSE},       {XKB_KEY_Caps_Lock, VK_CAPITAL},
    {XKB_KEY_Escape, VK_ESCAPE},     {XKB_KEY_space, VK_SPACE},
    {XKB_KEY_Prior, VK_PRIOR},       {XKB_KEY_Next, VK_NEXT},
    {XKB_KEY_End, VK_END},           {XKB_KEY_Home, VK_HOME},
    {XKB_KEY_Left, VK_LEFT},         {XKB_KEY_Up, VK_UP},
    {XKB_KEY_Right, VK_RIGHT},       {XKB_KEY_Down, VK_DOWN},
    {XKB_KEY_Insert, VK_INSERT},     {XKB_KEY_Delete, VK_DELETE},
    {XKB_KEY_Clear, VK_CLEAR},
}};

}  // namespace

std::uint16_t VirtualKeyFromXkb(std::uint32_t evdev, xkb_keysym_t sym, bool numLock) {
    // This comes first because the symbols of these pad keys are in none of the ranges or tables
    // below. Code 79 gives VK_NUMPAD0 + 1 with NumLock on and VK_END with it off.
    for (const PadKey& pad : kPad) {
        if (pad.evdev == evdev) return numLock ? pad.numLockOn : pad.numLockOff;
    }
    // Both cases of a letter give the capital's code: XKB_KEY_c is 2 past XKB_KEY_a, so it becomes
    // 'C'.
    if (sym >= XKB_KEY_a && sym <= XKB_KEY_z)
        return static_cast<std::uint16_t>('A' + sym - XKB_KEY_a);
    if (sym >= XKB_KEY_A && sym <= XKB_KEY_Z)
        return static_cast<std::uint16_t>('A' + sym - XKB_KEY_A);
    if (sym >= XKB_KEY_0 && sym <= XKB_KEY_9)
        return static_cast<std::uint16_t>('0' + sym - XKB_KEY_0);
    if (sym >= XKB_KEY_F1 && sym <= XKB_KEY_F12) {
        return static_cast<std::uint16_t>(VK_F1 + (sym - XKB_KEY_F1));
    }
    for (const auto& [keysym, vk] : kFixed) {
        if (keysym == sym) return vk;
    }
    return 0;
}

}  // namespace fw
