// The Win32 backend on a real window (under Wine in `make test`): messages in, events out, and
// frames on the window's pixels.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "framework/Backend.h"
#include "framework/Bitmap.h"
#include "platforms/win32/Win32Backend.h"

// Last: <windows.h> defines macros that our names share. Its RGB makes the same 0x00BBGGRR
// value as ours.
#include <windows.h>

namespace {

class Win32BackendTest : public ::testing::Test {
  protected:
    void SetUp() override {
        fw::WindowSpec opened;
        opened.caption = "Win32BackendTest";
        opened.left = 20;
        opened.top = 20;
        opened.clientWidth = 120;
        opened.clientHeight = 80;
        backend.OpenWindow(opened);
        window = FindWindowW(L"blockfall.TForm", L"Win32BackendTest");
        ASSERT_NE(window, nullptr);
        Drain();
    }

    // Takes every event that is waiting now.
    std::vector<fw::InputEvent> Drain() {
        std::vector<fw::InputEvent> events;
        while (auto ev = backend.WaitEvent(0)) events.push_back(*ev);
        return events;
    }

    std::vector<fw::InputEvent> KeyDowns() {
        std::vector<fw::InputEvent> keys;
        for (const auto& ev : Drain()) {
            if (ev.kind == fw::InputEvent::Kind::KeyDown) keys.push_back(ev);
        }
        return keys;
    }

    fw::Win32Backend backend;
    HWND window = nullptr;
};

TEST_F(Win32BackendTest, EachKeyDownMessageIsOneKeyDownWithItsVirtualKeyCode) {
    struct Case {
        const char* what;
        std::vector<UINT> messages;  // each with wParam VK_LEFT
        int keyDowns;
    };
    const Case cases[] = {
        {"a press", {WM_KEYDOWN, WM_KEYUP}, 1},
        {"a press and two repeats", {WM_KEYDOWN, WM_KEYDOWN, WM_KEYDOWN, WM_KEYUP}, 3},
        {"characters and releases alone", {WM_CHAR, WM_KEYUP, WM_SYSKEYUP}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const UINT m : c.messages) PostMessageW(window, m, VK_LEFT, 0);
        const auto keys = KeyDowns();
        ASSERT_EQ(static_cast<int>(keys.size()), c.keyDowns);
        for (const auto& k : keys) {
            EXPECT_EQ(k.key, VK_LEFT);
            EXPECT_GT(k.timestampUs, 0);
        }
    }
    for (const WPARAM vk : {WPARAM{VK_RETURN}, WPARAM{VK_F1}, WPARAM{VK_CONTROL}, WPARAM{'A'}}) {
        PostMessageW(window, WM_KEYDOWN, vk, 0);
        const auto keys = KeyDowns();
        ASSERT_EQ(keys.size(), 1u);
        EXPECT_EQ(keys[0].key, vk);
    }
}

// Keys typed on the keyboard, as the window with the focus gets them: each a virtual-key code
// going down (true) or up (false).
void Type(const std::vector<std::pair<WORD, bool>>& strokes) {
    std::vector<INPUT> inputs;
    for (const auto& [vk, down] : strokes) {
        INPUT in{};
        in.type = INPUT_KEYBOARD;
        in.ki.wVk = vk;
        in.ki.wScan = static_cast<WORD>(MapVirtualKeyW(vk, MAPVK_VK_TO_VSC));
        const bool extended = vk == VK_LEFT || vk == VK_RIGHT || vk == VK_UP || vk == VK_DOWN;
        in.ki.dwFlags = (down ? 0 : KEYEVENTF_KEYUP) | (extended ? KEYEVENTF_EXTENDEDKEY : 0);
        inputs.push_back(in);
    }
    SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT));
}

// The window has the keyboard focus, as when the player clicks it.
void Activate(HWND window) {
    SetForegroundWindow(window);
    SetFocus(window);
}

// The events until one satisfies `last`, or until a generous deadline.
template <class Last>
std::vector<fw::InputEvent> EventsUntil(fw::Win32Backend& backend, Last last) {
    std::vector<fw::InputEvent> events;
    const DWORD deadline = GetTickCount() + 10000;
    while (GetTickCount() < deadline) {
        if (auto ev = backend.WaitEvent(100'000)) {
            events.push_back(*ev);
            if (last(*ev)) break;
        }
    }
    return events;
}

std::vector<std::uint16_t> KeysOf(const std::vector<fw::InputEvent>& events) {
    std::vector<std::uint16_t> keys;
    for (const auto& ev : events) {
        if (ev.kind == fw::InputEvent::Kind::KeyDown) keys.push_back(ev.key);
    }
    return keys;
}

// With Alt held, and for F10, Windows sends the system's key-down messages; the form sees
// those keys as any other, and no menu mode swallows the keys after them.
TEST_F(Win32BackendTest, KeysWithAltAndF10ReachTheFormAndLeaveTheKeysAfterThem) {
    struct Case {
        const char* what;
        std::vector<std::pair<WORD, bool>> strokes;  // each case ends with Right typed alone
        std::vector<std::uint16_t> keyDowns;
    };
    const Case cases[] = {
        {"Alt+Left",
         {{VK_MENU, true}, {VK_LEFT, true}, {VK_LEFT, false}, {VK_MENU, false}},
         {VK_MENU, VK_LEFT, VK_RIGHT}},
        {"F10", {{VK_F10, true}, {VK_F10, false}}, {VK_F10, VK_RIGHT}},
        {"Alt alone", {{VK_MENU, true}, {VK_MENU, false}}, {VK_MENU, VK_RIGHT}},
        {"Ctrl+Up",
         {{VK_CONTROL, true}, {VK_UP, true}, {VK_UP, false}, {VK_CONTROL, false}},
         {VK_CONTROL, VK_UP, VK_RIGHT}},
    };
    Activate(window);
    Drain();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto strokes = c.strokes;
        strokes.push_back({VK_RIGHT, true});
        strokes.push_back({VK_RIGHT, false});
        Type(strokes);
        const auto events = EventsUntil(backend, [](const fw::InputEvent& ev) {
            return ev.kind == fw::InputEvent::Kind::KeyDown && ev.key == VK_RIGHT;
        });
        EXPECT_EQ(KeysOf(events), c.keyDowns);
        Drain();
    }
}

TEST_F(Win32BackendTest, AltF4StillClosesTheWindow) {
    Activate(window);
    Drain();
    Type({{VK_MENU, true}, {VK_F4, true}, {VK_F4, false}, {VK_MENU, false}});
    const auto events = EventsUntil(
        backend, [](const fw::InputEvent& ev) { return ev.kind == fw::InputEvent::Kind::Quit; });
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.back().kind, fw::InputEvent::Kind::Quit);
    EXPECT_EQ(KeysOf(events), (std::vector<std::uint16_t>{VK_MENU, VK_F4}));
}

// The same rule as on every platform: the focus change presses nothing, the keyboard's repeats
// of a key held across it are commands, and so is every real press.
TEST_F(Win32BackendTest, AFocusChangePressesNothingAndRepeatsOfAKeyHeldAcrossItCount) {
    HWND other = CreateWindowExW(0, L"STATIC", L"another program", WS_OVERLAPPEDWINDOW | WS_VISIBLE,
                                 300, 300, 100, 100, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(other, nullptr);
    Activate(other);
    Type({{VK_CONTROL, true}});
    EXPECT_TRUE(KeyDowns().empty()) << "Ctrl went to the other window";
    Activate(window);
    EXPECT_EQ(GetFocus(), window);
    EXPECT_TRUE(KeyDowns().empty()) << "the focus change pressed a key";
    // The keyboard repeats the held key into the window that now has the focus (Windows marks
    // a repeat with the key's previous state, bit 30); a real press follows.
    PostMessageW(window, WM_KEYDOWN, VK_CONTROL, LPARAM{1} << 30);
    Type({{VK_CONTROL, false}, {VK_LEFT, true}, {VK_LEFT, false}});
    const auto events = EventsUntil(backend, [](const fw::InputEvent& ev) {
        return ev.kind == fw::InputEvent::Kind::KeyDown && ev.key == VK_LEFT;
    });
    EXPECT_EQ(KeysOf(events), (std::vector<std::uint16_t>{VK_CONTROL, VK_LEFT}));
    DestroyWindow(other);
}

TEST_F(Win32BackendTest, ClosingTheWindowEndsTheLoopAndAWaitWithNothingComingTimesOut) {
    EXPECT_EQ(backend.WaitEvent(2000), std::nullopt);
    PostMessageW(window, WM_CLOSE, 0, 0);
    const auto ev = backend.WaitEvent(-1);
    ASSERT_TRUE(ev);
    EXPECT_EQ(ev->kind, fw::InputEvent::Kind::Quit);
    EXPECT_TRUE(IsWindow(window));  // the window stays until the backend goes
}

// Controllers act only while the window has the focus: the backend tells the framework of
// each change of it, in order.
TEST_F(Win32BackendTest, FocusChangesAreReportedInOrder) {
    SendMessageW(window, WM_KILLFOCUS, 0, 0);
    SendMessageW(window, WM_SETFOCUS, 0, 0);
    std::vector<fw::InputEvent::Kind> focus;
    for (const auto& ev : Drain()) {
        if (ev.kind == fw::InputEvent::Kind::FocusLost ||
            ev.kind == fw::InputEvent::Kind::FocusGained) {
            focus.push_back(ev.kind);
        }
    }
    EXPECT_EQ(focus, (std::vector<fw::InputEvent::Kind>{fw::InputEvent::Kind::FocusLost,
                                                        fw::InputEvent::Kind::FocusGained}));
}

TEST_F(Win32BackendTest, AChangedClientSizeIsReported) {
    SendMessageW(window, WM_SIZE, SIZE_MAXIMIZED, MAKELPARAM(640, 480));
    SendMessageW(window, WM_SIZE, SIZE_MINIMIZED, 0);
    std::vector<fw::InputEvent> resized;
    for (const auto& ev : Drain()) {
        if (ev.kind == fw::InputEvent::Kind::Resized) resized.push_back(ev);
    }
    ASSERT_EQ(resized.size(), 1u);  // minimising changes nothing to show
    EXPECT_EQ(resized[0].width, 640);
    EXPECT_EQ(resized[0].height, 480);
}

TEST_F(Win32BackendTest, APresentedFrameIsWhatTheWindowShows) {
    RECT client{};
    GetClientRect(window, &client);
    EXPECT_EQ(client.right, 120);
    EXPECT_EQ(client.bottom, 80);

    fw::Bitmap frame(120, 80);
    fw::FillRect(frame, 0, 0, 120, 80, RGB(10, 20, 30));
    fw::FillRect(frame, 60, 0, 60, 40, RGB(200, 100, 50));
    fw::FillRect(frame, 0, 79, 1, 1, RGB(1, 2, 3));
    backend.Present(frame);
    Drain();
    HDC dc = GetDC(window);
    struct Case {
        int x, y;
        COLORREF colour;  // 0x00BBGGRR, as our colours
    };
    const Case cases[] = {{5, 5, RGB(10, 20, 30)},
                          {119, 0, RGB(200, 100, 50)},
                          {60, 39, RGB(200, 100, 50)},
                          {60, 40, RGB(10, 20, 30)},
                          {0, 79, RGB(1, 2, 3)}};
    for (const Case& c : cases) {
        EXPECT_EQ(GetPixel(dc, c.x, c.y), c.colour) << c.x << "," << c.y;
    }
    ReleaseDC(window, dc);
}

// A window designed to lie where the screen cannot show it is moved just far enough into the
// usable area; one that fits keeps its place.
TEST(Win32PlacementTest, AWindowIsMovedOnlyAsFarAsNeededToFitTheWorkArea) {
    RECT area{};
    ASSERT_TRUE(SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0));
    struct Case {
        const char* what;
        int left, top;
    };
    const Case cases[] = {
        {"inside", static_cast<int>(area.left) + 10, static_cast<int>(area.top) + 10},
        {"off the bottom right", static_cast<int>(area.right) + 500,
         static_cast<int>(area.bottom) + 500},
        {"off the top left", static_cast<int>(area.left) - 300, static_cast<int>(area.top) - 300},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fw::Win32Backend backend;
        fw::WindowSpec opened;
        opened.caption = "Win32PlacementTest";
        opened.left = c.left;
        opened.top = c.top;
        opened.clientWidth = 200;
        opened.clientHeight = 150;
        backend.OpenWindow(opened);
        HWND window = FindWindowW(L"blockfall.TForm", L"Win32PlacementTest");
        ASSERT_NE(window, nullptr);
        RECT r{};
        GetWindowRect(window, &r);
        EXPECT_GE(r.left, area.left);
        EXPECT_GE(r.top, area.top);
        EXPECT_LE(r.right, area.right);
        EXPECT_LE(r.bottom, area.bottom);
        const bool fits = c.left >= area.left && c.top >= area.top &&
                          c.left + (r.right - r.left) <= area.right &&
                          c.top + (r.bottom - r.top) <= area.bottom;
        if (fits) {
            EXPECT_EQ(r.left, c.left);
            EXPECT_EQ(r.top, c.top);
        } else {
            // Moved no further than needed: it touches the edge it came over.
            EXPECT_TRUE(r.left == area.left || r.right == area.right);
            EXPECT_TRUE(r.top == area.top || r.bottom == area.bottom);
        }
    }
}

}  // namespace
