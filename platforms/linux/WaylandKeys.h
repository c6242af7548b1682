#pragma once
#include <xkbcommon/xkbcommon.h>

#include <cstdint>

#include "framework/Keys.h"

namespace fw {

// The virtual-key code of a key under Wayland, or 0 for a key without one: by `sym`, the symbol
// the layout puts on the key unshifted (as SDL names keys), and the number pad by its place,
// `evdev` (its Linux input key code). The pad gives digits while `numLock` is on and the keys
// printed below them while it is off; the caller passes NumLock off while Shift is held, as on
// Windows.
std::uint16_t VirtualKeyFromXkb(std::uint32_t evdev, xkb_keysym_t sym, bool numLock);

}  // namespace fw
