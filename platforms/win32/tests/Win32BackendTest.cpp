// The Win32 backend on a real window (under Wine in `make test`): messages in, events out, and
// frames on the window's pixels.
#include <gtest/gtest.h>

#include <optional>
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

TEST_F(Win32BackendTest, ClosingTheWindowEndsTheLoopAndAWaitWithNothingComingTimesOut) {
    EXPECT_EQ(backend.WaitEvent(2000), std::nullopt);
    PostMessageW(window, WM_CLOSE, 0, 0);
    const auto ev = backend.WaitEvent(-1);
    ASSERT_TRUE(ev);
    EXPECT_EQ(ev->kind, fw::InputEvent::Kind::Quit);
    EXPECT_TRUE(IsWindow(window));  // the window stays until the backend goes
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
