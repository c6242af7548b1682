#pragma once
#include <SDL_keycode.h>

#include <cstdint>

#include "framework/Keys.h"

namespace fw {

// The virtual-key code of an SDL key, or 0 for a key without one. The number pad's digit and
// decimal keys give digits while NumLock is on and the keys printed below the digits (arrows,
// Home, End, Page Up/Down, Insert, Delete, Clear) while it is off, as desktop keyboards do.
std::uint16_t VirtualKeyFromSdl(SDL_Keycode key, bool numLock = true);

}  // namespace fw
