#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace fw {

// The virtual-key code of a browser key event, from its `code` (the physical key) and its
// `key` (what the key means with the layout and the lock keys), as the desktop would deliver
// it; 0 for a key the desktop delivers no code for here.
//
// Keys of the number pad follow NumLock as on the desktop: with NumLock on the digits (and the
// decimal point) give the number-pad codes, which command nothing; with NumLock off, or with
// Shift while NumLock is on, 4, 6, 8 and 2 act as the arrows and the others as Home, End, Page
// Up, Page Down, Insert, Delete and Clear. The browser's `key` already tells which of the two
// the system made of the press; `numLock` (the event's NumLock state) decides only when `key`
// says nothing.
std::uint16_t VirtualKeyFromBrowser(std::string_view code, std::string_view key, bool shift,
                                    bool numLock);

// Whether the page keeps a key from the browser's own use of it: the keys the program reads
// (Enter, Esc, Space, the arrows, Ctrl and F1), so that F1 opens no browser help and Space and
// the arrows scroll nothing. Every other key keeps its browser meaning (F5, Ctrl+R, ...).
bool KeptFromBrowser(std::uint16_t virtualKey);

// The physical key of a browser key event (its `code`) as the number the shared key-down rule
// (FocusKeyFilter) knows keys by.
int PhysicalKey(std::string_view code);

}  // namespace fw
