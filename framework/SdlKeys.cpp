/*
 * Translates SDL key codes to virtual-key codes. Runs of consecutive codes are mapped by
 * arithmetic, the rest are looked up in a table, and 0 means no match.
 */
#include "framework/SdlKeys.h"

#include <array>
#include <utility>

namespace fw {
namespace {

// Left and right modifiers share one code, as do both Enter keys, so handlers cannot tell them
// apart. The array size must be raised with each added pair.
constexpr std::array<std::pair<SDL_Keycode, std::uint16_t>, 28> kFixed{{
    {SDLK_BACKSPACE, VK_BACK},   {SDLK_TAB, VK_TAB},
    {SDLK_RETURN, VK_RETURN},    {SDLK_KP_ENTER, VK_RETURN},
    {SDLK_LSHIFT, VK_SHIFT},     {SDLK_RSHIFT, VK_SHIFT},
    {SDLK_LCTRL, VK_CONTROL},    {SDLK_RCTRL, VK_CONTROL},
    {SDLK_LALT, VK_MENU},        {SDLK_RALT, VK_MENU},
    {SDLK_PAUSE, VK_PAUSE},      {SDLK_CAPSLOCK, VK_CAPITAL},
    {SDLK_ESCAPE, VK_ESCAPE},    {SDLK_SPACE, VK_SPACE},
    {SDLK_PAGEUP, VK_PRIOR},     {SDLK_PAGEDOWN, VK_NEXT},
    {SDLK_END, VK_END},          {SDLK_HOME, VK_HOME},
    {SDLK_LEFT, VK_LEFT},        {SDLK_UP, VK_UP},
    {SDLK_RIGHT, VK_RIGHT},      {SDLK_DOWN, VK_DOWN},
    {SDLK_INSERT, VK_INSERT},    {SDLK_DELETE, VK_DELETE},
    {SDLK_KP_0, VK_NUMPAD0},     {SDLK_KP_1, VK_NUMPAD0 + 1},
    {SDLK_KP_2, VK_NUMPAD0 + 2}, {SDLK_KP_3, VK_NUMPAD0 + 3},
}};

}  // namespace

std::uint16_t VirtualKeyFromSdl(SDL_Keycode key) {
    // SDL names letters by their lower-case character, while virtual-key codes use the capital:
    // SDLK_c gives 'A' + 2 = 67.
    if (key >= SDLK_a && key <= SDLK_z) return static_cast<std::uint16_t>('A' + (key - SDLK_a));
    if (key >= SDLK_0 && key <= SDLK_9) return static_cast<std::uint16_t>('0' + (key - SDLK_0));
    if (key >= SDLK_F1 && key <= SDLK_F12)
        return static_cast<std::uint16_t>(VK_F1 + (key - SDLK_F1));
    if (key >= SDLK_KP_4 && key <= SDLK_KP_9) {
        // Keypad 7 gives 96 + 4 + 3 = 103; keypad 0 to 3 come from the table.
        return static_cast<std::uint16_t>(VK_NUMPAD0 + 4 + (key - SDLK_KP_4));
    }
    for (const auto& [sdl, vk] : kFixed) {
        if (sdl == key) return vk;
    }
    // SdlBackend::WaitEvent takes 0 as a key to ignore and goes on waiting.
    return 0;
}

}  // namespace fw
