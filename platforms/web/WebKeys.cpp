/*
 * Translates the browser's key events into virtual-key codes. Letters, digits and function keys
 * are worked out from the text of the code, number pad keys go through a table that also weighs
 * NumLock and Shift, and the rest are looked up by name. The resulting virtual key, not the
 * physical one, then decides whether the page keeps the event.
 */
#include "platforms/web/WebKeys.h"

#include <array>
#include <functional>
#include <utility>

#include "framework/Keys.h"

namespace fw {
namespace {

using Named = std::pair<std::string_view, std::uint16_t>;

// Keys named by their physical position, whatever the layout.
constexpr std::array<Named, 27> kByCode{{
    {"Backspace", VK_BACK},
    {"Tab", VK_TAB},
    {"Enter", VK_RETURN},
    {"NumpadEnter", VK_RETURN},
    {"ShiftLeft", VK_SHIFT},
    {"ShiftRight", VK_SHIFT},
    {"ControlLeft", VK_CONTROL},
    {"ControlRight", VK_CONTROL},
    {"AltLeft", VK_MENU},
    {"AltRight", VK_MENU},
    {"Pause", VK_PAUSE},
    {"CapsLock", VK_CAPITAL},
    {"Escape", VK_ESCAPE},
    {"Space", VK_SPACE},
    {"PageUp", VK_PRIOR},
    {"PageDown", VK_NEXT},
    {"End", VK_END},
    {"Home", VK_HOME},
    {"ArrowLeft", VK_LEFT},
    {"ArrowUp", VK_UP},
    {"ArrowRight", VK_RIGHT},
    {"ArrowDown", VK_DOWN},
    {"Insert", VK_INSERT},
    {"Delete", VK_DELETE},
    {"NumpadClear", VK_CLEAR},
    {"NumLock", 0},
    {"ContextMenu", 0},
}};

// A number pad key: its code with NumLock on, and the key it is with NumLock off.
struct PadKey {
    std::string_view code;
    std::uint16_t numLockOn;
    std::uint16_t numLockOff;
    // Compared before anything else, so a press the system has already resolved ignores the Shift
    // and NumLock flags.
    std::string_view offKey;  // the browser's `key` for the NumLock-off meaning
};

constexpr std::array<PadKey, 11> kPad{{
    {"Numpad0", VK_NUMPAD0, VK_INSERT, "Insert"},
    {"Numpad1", VK_NUMPAD0 + 1, VK_END, "End"},
    {"Numpad2", VK_NUMPAD0 + 2, VK_DOWN, "ArrowDown"},
    {"Numpad3", VK_NUMPAD0 + 3, VK_NEXT, "PageDown"},
    {"Numpad4", VK_NUMPAD0 + 4, VK_LEFT, "ArrowLeft"},
    {"Numpad5", VK_NUMPAD0 + 5, VK_CLEAR, "Clear"},
    {"Numpad6", VK_NUMPAD0 + 6, VK_RIGHT, "ArrowRight"},
    {"Numpad7", VK_NUMPAD0 + 7, VK_HOME, "Home"},
    {"Numpad8", VK_NUMPAD0 + 8, VK_UP, "ArrowUp"},
    {"Numpad9", VK_NUMPAD0 + 9, VK_PRIOR, "PageUp"},
    {"NumpadDecimal", VK_DECIMAL, VK_DELETE, "Delete"},
}};

// The comma counts too, as some layouts put it on the pad's decimal key.
bool IsDigitOrPoint(std::string_view key) {
    return key.size() == 1 && ((key[0] >= '0' && key[0] <= '9') || key[0] == '.' || key[0] == ',');
}

// For Numpad4, the key "ArrowLeft" gives VK_LEFT; "4" gives VK_NUMPAD0 + 4, or VK_LEFT when Shift
// is held.
std::uint16_t PadKeyCode(const PadKey& pad, std::string_view key, bool shift, bool numLock) {
    if (key == pad.offKey) return pad.numLockOff;
    // A digit: NumLock is on, and Shift turns the key back into its other meaning, which some
    // systems leave to the program.
    if (IsDigitOrPoint(key)) return shift ? pad.numLockOff : pad.numLockOn;
    // The key is neither meaning, so the flags decide: only NumLock without Shift gives the
    // number-pad code.
    return numLock && !shift ? pad.numLockOn : pad.numLockOff;
}

// The number after a prefix ("KeyQ", "F12"), when the rest is all digits or one letter.
std::string_view After(std::string_view text, std::string_view prefix) {
    // Empty stands both for another prefix and for nothing after it; callers take either as no
    // match.
    if (text.size() <= prefix.size() || text.substr(0, prefix.size()) != prefix) return {};
    return text.substr(prefix.size());
}

}  // namespace

std::uint16_t VirtualKeyFromBrowser(std::string_view code, std::string_view key, bool shift,
                                    bool numLock) {
    // Virtual-key codes of letters and digits equal their ASCII characters, so "KeyQ" gives 'Q'
    // and "Digit7" gives '7' without a table.
    if (const auto letter = After(code, "Key");
        letter.size() == 1 && letter[0] >= 'A' && letter[0] <= 'Z') {
        return static_cast<std::uint16_t>(letter[0]);
    }
    if (const auto digit = After(code, "Digit");
        digit.size() == 1 && digit[0] >= '0' && digit[0] <= '9') {
        return static_cast<std::uint16_t>(digit[0]);
    }
    // At most two characters, so longer names that begin with F go on to the tables below.
    if (const auto n = After(code, "F"); !n.empty() && n.size() <= 2) {
        int value = 0;
        for (const char c : n) {
            // A short name such as "Fn" is no function key and has no code.
            if (c < '0' || c > '9') return 0;
            value = value * 10 + (c - '0');
        }
        // "F12" reads as 12 and gives VK_F1 + 11; "F13" is out of range and gives 0.
        if (value >= 1 && value <= 12) return static_cast<std::uint16_t>(VK_F1 + value - 1);
        return 0;
    }
    for (const PadKey& pad : kPad) {
        if (pad.code == code) return PadKeyCode(pad, key, shift, numLock);
    }
    for (const auto& [name, vk] : kByCode) {
        if (name == code) return vk;
    }
    return 0;
}

// A pad key is therefore kept when it acts as an arrow, but not when it types a digit.
bool KeptFromBrowser(std::uint16_t virtualKey) {
    switch (virtualKey) {
        case VK_RETURN:
        case VK_ESCAPE:
        case VK_SPACE:
        case VK_LEFT:
        case VK_UP:
        case VK_RIGHT:
        case VK_DOWN:
        case VK_CONTROL:
        case VK_F1:
            return true;
        default:
            return false;
    }
}

int PhysicalKey(std::string_view code) {
    // The mask clears the top bit, so the number is never negative. A hash is only sure to repeat
    // within one run of the program, so it must not be stored, and two codes could in principle
    // share a number.
    return static_cast<int>(std::hash<std::string_view>{}(code)&0x7FFFFFFF);
}

}  // namespace fw
