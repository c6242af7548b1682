#pragma once
#include <SDL_keycode.h>

#include <cstdint>

#include "framework/Keys.h"

namespace fw {

// The virtual-key code of an SDL key, or 0 for a key without one.
std::uint16_t VirtualKeyFromSdl(SDL_Keycode key);

}  // namespace fw
