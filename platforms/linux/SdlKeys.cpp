/*
 * Translates an SDL keycode into a virtual-key code by two means: arithmetic for letters, digits
 * and F1 to F12, whose codes run in sequence on both sides, and linear searches of two constant
 * tables for the rest. The tables have no key in common, so the order of the searches does not
 * affect the result. NumLock matters only to the number pad's table.
 */
#include "platforms/linux/SdlKeys.h"

#include <array>
#include <utility>

namespace fw {
namespace {

constexpr std::array<std::pair<SDL_Keycode, std::uint16_t>, 25> kFixed{{
    {SDLK_BACKSPACE, VK_BACK},  {SDLK_TAB, VK_TAB},       {SDLK_RETURN, VK_RETURN},
    {SDLK_KP_ENTER, VK_RETURN}, {SDLK_LSHIFT, VK_SHIFT},  {SDLK_RSHIFT, VK_SHIFT},
    {SDLK_LCTRL, VK_CONTROL},   {SDLK_RCTRL, VK_CONTROL}, {SDLK_LALT, VK_MENU},
    {SDLK_RALT, VK_MENU},       {SDLK_PAUSE, VK_PAUSE},   {SDLK_CAPSLOCK, VK_CAPITAL},
    {SDLK_ESCAPE, VK_ESCAPE},   {SDLK_SPACE, VK_SPACE},   {SDLK_PAGEUP, VK_PRIOR},
    {SDLK_PAGEDOWN, VK_NEXT},   {SDLK_END, VK_END},       {SDLK_HOME, VK_HOME},
    {SDLK_LEFT, VK_LEFT},       {SDLK_UP, VK_UP},         {SDLK_RIGHT, VK_RIGHT},
    {SDLK_DOWN, VK_DOWN},       {SDLK_INSERT, VK_INSERT}, {SDLK_DELETE, VK_DELETE},
    {SDLK_CLEAR, VK_CLEAR},
}};

// A number pad key: its code with NumLock on, and with NumLock off.
struct PadKey {
    SDL_Keycode sdl;
    std::uint16_t numLockOn;
    std::uint16_t numLockOff;
};

// Listed key by key because SDL numbers the pad's 0 after its 9, so an offset from SDLK_KP_0 would
// not work.
constexpr std::array<PadKey, 11> kPad{{
    {SDLK_KP_0, VK_NUMPAD0, VK_INSERT},
    {SDLK_KP_1, VK_NUMPAD0 + 1, VK_END},
    {SDLK_KP_2, VK_NUMPAD0 + 2, VK_DOWN},
    {SDLK_KP_3, VK_NUMPAD0 + 3, VK_NEXT},
    {SDLK_KP_4, VK_NUMPAD0 + 4, VK_LEFT},
    {SDLK_KP_5, VK_NUMPAD0 + 5, VK_CLEAR},
    {SDLK_KP_6, VK_NUMPAD0 + 6, VK_RIGHT},
    {SDLK_KP_7, VK_NUMPAD0 + 7, VK_HOME},
    {SDLK_KP_8, VK_NUMPAD0 + 8, VK_UP},
    {SDLK_KP_9, VK_NUMPAD0 + 9, VK_PRIOR},
    {SDLK_KP_PERIOD, VK_DECIMAL, VK_DELETE},
}};

}  // namespace

std::uint16_t VirtualKeyFromSdl(SDL_Keycode key, bool numLock) {
    // Virtual-key codes of letters are their capitals: SDLK_c is 2 past SDLK_a and gives 'A' + 2,
    // or 'C'.
    if (key >= SDLK_a && key <= SDLK_z) return static_cast<std::uint16_t>('A' + (key - SDLK_a));
    if (key >= SDLK_0 && key <= SDLK_9) return static_cast<std::uint16_t>('0' + (key - SDLK_0));
    // Ends at F12 because SDL's codes for F13 and up do not follow on from it.
    if (key >= SDLK_F1 && key <= SDLK_F12)
        return static_cast<std::uint16_t>(VK_F1 + (key - SDLK_F1));
    for (const PadKey& pad : kPad) {
        if (pad.sdl == key) return numLock ? pad.numLockOn : pad.numLockOff;
    }
    for (const auto& [sdl, vk] : kFixed) {
        if (sdl == key) return vk;
    }
    return 0;
}

}  // namespace fw
