#include <gtest/gtest.h>

#include <SDL.h>

#include <algorithm>
#include <memory>

#include "framework/Application.h"
#include "framework/HeadlessBackend.h"
#include "framework/Keys.h"
#include "framework/TLabel.h"
#include "framework/TPanel.h"

namespace {

class LabelTest : public ::testing::Test {
  protected:
    LabelTest() : app(std::make_unique<fw::HeadlessBackend>(), clock), form(app) {
        form.SetClientWidth(400);
        form.SetClientHeight(300);
        form.SetColor(fw::RGB(255, 255, 255));
        label = form.Own<fw::TLabel>(&form);
        label->SetFont(fw::TFont{"Verdana", 13, 0, fw::clWindowText});
        label->SetTransparent(true);
    }

    // The leftmost and rightmost dark column of the label's pixel row band for line `line`.
    std::pair<int, int> inkExtent(SDL_Surface* frame, int line) {
        const int lineHeight = fw::LineHeight(label->Font());
        int first = -1, last = -1;
        for (int y = label->Top() + line * lineHeight; y < label->Top() + (line + 1) * lineHeight;
             ++y) {
            for (int x = 0; x < frame->w; ++x) {
                if (fw::GetRValue(fw::ReadPixel(frame, x, y)) < 128) {
                    if (first < 0 || x < first) first = x;
                    last = std::max(last, x);
                }
            }
        }
        return {first, last};
    }

    fw::ManualClock clock;
    fw::Application app;
    fw::TForm form;
    fw::TLabel* label;
};

TEST_F(LabelTest, SizesItselfToTheWidestLineAndAllLines) {
    const fw::TFont& f = label->Font();
    label->SetCaption("ab\r\nlonger line\r\nc");
    EXPECT_EQ(label->Width(), fw::TextWidth(f, "longer line"));
    EXPECT_EQ(label->Height(), 3 * fw::LineHeight(f));

    label->SetCaption("a lone\nLF is no break");
    EXPECT_EQ(label->Height(), fw::LineHeight(f));
    EXPECT_EQ(label->Width(), fw::TextWidth(f, "a lone\nLF is no break"));
}

TEST_F(LabelTest, AlignsEveryLineWithinItsWidth) {
    label->SetCaption("WWWWWWWWWW\r\nii");
    label->SetLeft(20);
    label->SetTop(20);
    const int width = label->Width();
    struct Case {
        fw::TAlignment alignment;
        int expectLeft;   // where the short line's ink may start, within a few pixels
        int expectRight;  // where it may end
    };
    const int shortWidth = fw::TextWidth(label->Font(), "ii");
    const Case cases[] = {
        {fw::taLeftJustify, 20, 20 + shortWidth},
        {fw::taRightJustify, 20 + width - shortWidth, 20 + width},
        {fw::taCenter, 20 + (width - shortWidth) / 2, 20 + (width + shortWidth) / 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.alignment));
        label->SetAlignment(c.alignment);
        const auto [first, last] = inkExtent(form.ComposeFrame(), 1);
        EXPECT_NEAR(first, c.expectLeft, 3);
        EXPECT_NEAR(last, c.expectRight, 3);
    }
}

TEST(PanelTest, CaptionIsCentredBothWays) {
    fw::ManualClock clock;
    fw::Application app(std::make_unique<fw::HeadlessBackend>(), clock);
    fw::TForm form(app);
    form.SetClientWidth(200);
    form.SetClientHeight(100);
    auto* panel = form.Own<fw::TPanel>(&form);
    panel->SetBounds(10, 10, 180, 80);
    panel->SetBevelOuter(fw::bvNone);
    panel->SetColor(fw::RGB(255, 255, 255));
    panel->SetFont(fw::TFont{"Verdana", 20, 0, fw::clWindowText});
    panel->SetCaption("0");
    SDL_Surface* frame = form.ComposeFrame();
    long sumX = 0, sumY = 0, n = 0;
    for (int y = 0; y < frame->h; ++y) {
        for (int x = 0; x < frame->w; ++x) {
            if (fw::GetRValue(fw::ReadPixel(frame, x, y)) < 100) {
                sumX += x;
                sumY += y;
                ++n;
            }
        }
    }
    ASSERT_GT(n, 0);
    EXPECT_NEAR(static_cast<double>(sumX) / n, 100.0, 3.0);
    EXPECT_NEAR(static_cast<double>(sumY) / n, 50.0, 5.0);
}

TEST(KeysTest, MapsSdlKeysToVirtualKeyCodes) {
    struct Case {
        SDL_Keycode sdl;
        std::uint16_t vk;
    };
    const Case cases[] = {
        {SDLK_RETURN, 13}, {SDLK_KP_ENTER, 13}, {SDLK_F1, 112},     {SDLK_ESCAPE, 27},
        {SDLK_LEFT, 37},   {SDLK_UP, 38},       {SDLK_RIGHT, 39},   {SDLK_DOWN, 40},
        {SDLK_LCTRL, 17},  {SDLK_RCTRL, 17},    {SDLK_SPACE, 32},   {SDLK_a, 'A'},
        {SDLK_z, 'Z'},     {SDLK_0, '0'},       {SDLK_9, '9'},      {SDLK_F12, 123},
        {SDLK_LSHIFT, 16}, {SDLK_KP_9, 105},    {SDLK_VOLUMEUP, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(fw::VirtualKeyFromSdl(c.sdl), c.vk) << SDL_GetKeyName(c.sdl);
    }
}

// The number pad gives digits with NumLock on and the keys printed below them with it off, so
// that 4, 6, 8 and 2 steer like the arrows only while NumLock is off.
TEST(KeysTest, NumberPadFollowsNumLock) {
    struct Case {
        SDL_Keycode sdl;
        std::uint16_t on;
        std::uint16_t off;
    };
    const Case cases[] = {
        {SDLK_KP_4, 100, fw::VK_LEFT},
        {SDLK_KP_6, 102, fw::VK_RIGHT},
        {SDLK_KP_8, 104, fw::VK_UP},
        {SDLK_KP_2, 98, fw::VK_DOWN},
        {SDLK_KP_0, 96, fw::VK_INSERT},
        {SDLK_KP_1, 97, fw::VK_END},
        {SDLK_KP_3, 99, fw::VK_NEXT},
        {SDLK_KP_5, 101, fw::VK_CLEAR},
        {SDLK_KP_7, 103, fw::VK_HOME},
        {SDLK_KP_9, 105, fw::VK_PRIOR},
        {SDLK_KP_PERIOD, 110, fw::VK_DELETE},
        // Keys off the digit block do not change with NumLock.
        {SDLK_KP_ENTER, 13, 13},
        {SDLK_LEFT, 37, 37},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(fw::VirtualKeyFromSdl(c.sdl, true), c.on) << SDL_GetKeyName(c.sdl);
        EXPECT_EQ(fw::VirtualKeyFromSdl(c.sdl, false), c.off) << SDL_GetKeyName(c.sdl);
    }
}

TEST(TextTest, SplitsOnlyAtCrLf) {
    using V = std::vector<std::string>;
    EXPECT_EQ(fw::SplitLines("a\r\nb\r\n"), (V{"a", "b", ""}));
    EXPECT_EQ(fw::SplitLines("a\nb\rc"), (V{"a\nb\rc"}));
    EXPECT_EQ(fw::SplitLines(""), (V{""}));
    EXPECT_EQ(fw::IntToStr(-42), "-42");
}

}  // namespace
