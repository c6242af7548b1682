#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "framework/FocusKeyFilter.h"
#include "framework/Keys.h"
#include "platforms/web/WebKeys.h"

namespace {

// Key events as browsers report them: `code` names the physical key, `key` its meaning.
struct KeyCase {
    const char* code;
    const char* key;
    bool shift;
    bool numLock;
    std::uint16_t vk;
};

std::string Describe(const KeyCase& c) {
    return std::string(c.code) + " / \"" + c.key + "\"" + (c.shift ? " +Shift" : "") +
           (c.numLock ? " NumLock" : "");
}

TEST(WebKeysTest, MapsBrowserKeysToTheDesktopsVirtualKeyCodes) {
    const KeyCase cases[] = {
        {"Enter", "Enter", false, false, 13},
        {"NumpadEnter", "Enter", false, true, 13},
        {"F1", "F1", false, false, 112},
        {"F12", "F12", false, false, 123},
        {"F13", "F13", false, false, 0},
        {"Escape", "Escape", false, false, 27},
        {"ArrowLeft", "ArrowLeft", false, false, 37},
        {"ArrowUp", "ArrowUp", false, false, 38},
        {"ArrowRight", "ArrowRight", true, false, 39},
        {"ArrowDown", "ArrowDown", false, false, 40},
        {"ControlLeft", "Control", false, false, 17},
        {"ControlRight", "Control", false, false, 17},
        {"Space", " ", false, false, 32},
        {"ShiftLeft", "Shift", true, false, 16},
        // Letters and digits by position: the same key whatever the layout says it means.
        {"KeyA", "q", false, false, 'A'},
        {"KeyZ", "Z", true, false, 'Z'},
        {"Digit0", "0", false, false, '0'},
        {"Digit9", "(", true, false, '9'},
        {"Keya", "a", false, false, 0},
        {"Key", "", false, false, 0},
        {"AudioVolumeUp", "AudioVolumeUp", false, false, 0},
        {"", "Unidentified", false, false, 0},
    };
    for (const KeyCase& c : cases) {
        EXPECT_EQ(fw::VirtualKeyFromBrowser(c.code, c.key, c.shift, c.numLock), c.vk)
            << Describe(c);
    }
}

// The pad gives digits, which command nothing, with NumLock on; the keys printed below them with
// NumLock off, or with Shift while NumLock is on, so that 4, 6, 8 and 2 steer like the arrows.
// The browser's `key` says which the system made of the press; the NumLock state decides only
// when the key is unidentified.
TEST(WebKeysTest, NumberPadFollowsNumLockAndShift) {
    const KeyCase cases[] = {
        {"Numpad4", "4", false, true, fw::VK_NUMPAD0 + 4},
        {"Numpad4", "ArrowLeft", false, false, fw::VK_LEFT},
        {"Numpad4", "ArrowLeft", true, true, fw::VK_LEFT},
        // Shift with a digit the system left unchanged still means the arrow.
        {"Numpad4", "4", true, true, fw::VK_LEFT},
        {"Numpad6", "ArrowRight", false, false, fw::VK_RIGHT},
        {"Numpad6", "6", false, true, fw::VK_NUMPAD0 + 6},
        {"Numpad8", "ArrowUp", false, false, fw::VK_UP},
        {"Numpad8", "8", false, true, fw::VK_NUMPAD0 + 8},
        {"Numpad2", "ArrowDown", false, false, fw::VK_DOWN},
        {"Numpad2", "2", false, true, fw::VK_NUMPAD0 + 2},
        {"Numpad0", "Insert", false, false, fw::VK_INSERT},
        {"Numpad5", "Clear", false, false, fw::VK_CLEAR},
        {"Numpad9", "PageUp", false, false, fw::VK_PRIOR},
        {"NumpadDecimal", "Delete", false, false, fw::VK_DELETE},
        {"NumpadDecimal", ",", false, true, fw::VK_DECIMAL},
        {"Numpad4", "Unidentified", false, true, fw::VK_NUMPAD0 + 4},
        {"Numpad4", "Unidentified", false, false, fw::VK_LEFT},
        {"Numpad4", "Unidentified", true, true, fw::VK_LEFT},
    };
    for (const KeyCase& c : cases) {
        EXPECT_EQ(fw::VirtualKeyFromBrowser(c.code, c.key, c.shift, c.numLock), c.vk)
            << Describe(c);
    }
}

// Only the keys the game reads are kept from the browser; F5 still reloads, F11 and the letters
// (Ctrl+R, Ctrl+W) keep their meaning.
TEST(WebKeysTest, KeepsOnlyTheGamesKeysFromTheBrowser) {
    const std::uint16_t kept[] = {13, 27, 32, 37, 38, 39, 40, 17, 112};
    for (const std::uint16_t vk : kept) {
        EXPECT_TRUE(fw::KeptFromBrowser(vk)) << vk;
    }
    const std::uint16_t left[] = {0, 116, 122, 'R', 'W', 16, 18, 9, 8, 100, 113};
    for (const std::uint16_t vk : left) {
        EXPECT_FALSE(fw::KeptFromBrowser(vk)) << vk;
    }
}

// The browser reports only real key-downs, so under the rule every platform shares each is a
// command: the repeats of a key held as the focus came (its press went elsewhere) as on
// Windows, and a press after the focus left and came back. Keys stay apart by their code.
TEST(WebKeysTest, EveryKeyDownTheBrowserReportsIsACommand) {
    fw::FocusKeyFilter filter;
    const int left = fw::PhysicalKey("ArrowLeft");
    EXPECT_NE(left, fw::PhysicalKey("ArrowRight"));
    EXPECT_NE(fw::PhysicalKey("Numpad4"), fw::PhysicalKey("Digit4"));
    EXPECT_TRUE(filter.KeyDown(left, fw::KeyDownSource::Repeat, true, 0));
    EXPECT_TRUE(filter.KeyDown(left, fw::KeyDownSource::Repeat, true, 30'000));
    filter.FocusLost();
    EXPECT_TRUE(filter.KeyDown(left, fw::KeyDownSource::Repeat, true, 60'000));
    EXPECT_TRUE(filter.KeyDown(left, fw::KeyDownSource::Press, true, 90'000));
    // The desktop repeats keys itself: the page makes no repeats of its own.
    EXPECT_FALSE(filter.RepeatDueUs());
}

}  // namespace
