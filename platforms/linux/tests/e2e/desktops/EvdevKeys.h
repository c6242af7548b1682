/*
 * Translates the harness's Key values into Linux input codes with a single switch, for FakeInput's
 * Hold and Release and for MutterSession's Press.
 */
#pragma once
#include <linux/input-event-codes.h>

#include "harness/XClient.h"

namespace e2e {

// The keyboard's codes of the keys the tests press (Linux input codes, which KWin and mutter take).
inline int EvdevCode(Key key) {
    switch (key) {
        case Key::Return:
            return KEY_ENTER;
        case Key::F1:
            return KEY_F1;
        case Key::Escape:
            return KEY_ESC;
        case Key::Left:
            return KEY_LEFT;
        case Key::Right:
            return KEY_RIGHT;
        case Key::Up:
            return KEY_UP;
        case Key::Down:
            return KEY_DOWN;
        case Key::ControlL:
            return KEY_LEFTCTRL;
        case Key::ShiftL:
            return KEY_LEFTSHIFT;
        case Key::Space:
            return KEY_SPACE;
        case Key::Pad2:
            return KEY_KP2;
        case Key::Pad4:
            return KEY_KP4;
        case Key::Pad6:
            return KEY_KP6;
        case Key::Pad8:
            return KEY_KP8;
        case Key::NumLock:
            return KEY_NUMLOCK;
    }
    // Reached only by a value that has no case above; Linux reserves code 0, so it names no key.
    // Without a default label, compilers can warn of an enumerator the switch leaves out.
    return 0;
}

}  // namespace e2e
