/*
 * Checks how text is split, measured, aligned and clipped. The label and panel tests compose a
 * form and look for dark pixels on white; since glyph shapes depend on the font in use, expected
 * places come from fw::TextWidth and fw::LineHeight or allow a few pixels. The text tests work one
 * level lower, rendering a line into a bitmap and splitting strings with no form at all.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "framework/Application.h"
#include "framework/Bitmap.h"
#include "framework/TLabel.h"
#include "framework/TPanel.h"
#include "platforms/headless/HeadlessBackend.h"

namespace {

class LabelTest : public ::testing::Test {
  protected:
    LabelTest() : app(std::make_unique<fw::HeadlessBackend>(), clock), form(app) {
        form.SetClientWidth(400);
        form.SetClientHeight(300);
        // White behind a transparent label, so that inkExtent can tell text from ground by
        // darkness.
        form.SetColor(fw::RGB(255, 255, 255));
        label = form.Own<fw::TLabel>(&form);
        label->SetFont(fw::TFont{"Verdana", 13, 0, fw::clWindowText});
        label->SetTransparent(true);
    }

    // The leftmost and rightmost dark column of the label's pixel row band for line `line`.
    std::pair<int, int> inkExtent(const fw::Bitmap& frame, int line) {
        const int lineHeight = fw::LineHeight(label->Font());
        // -1 means no ink yet, and {-1, -1} is returned if the band has none. The red channel
        // alone decides what is dark, and the search covers the full width of the frame, not just
        // the label.
        int first = -1, last = -1;
        for (int y = label->Top() + line * lineHeight; y < label->Top() + (line + 1) * lineHeight;
             ++y) {
            for (int x = 0; x < frame.Width(); ++x) {
                if (fw::GetRValue(fw::ReadPixel(frame, x, y)) < 128) {
                    if (first < 0 || x < first) first = x;
                    last = std::max(last, x);
                }
            }
        }
        return {first, last};
    }

    // The order matters: app takes clock and form takes app in their constructors, and destruction
    // runs the other way.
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

    // A lone LF stays part of the line, so the height is one line and the width that of the whole
    // text.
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
    // With a label 200 wide and "ii" 10 wide, the short line would run from 20 to 30, from 210 to
    // 220 or from 115 to 125.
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
    const fw::Bitmap& frame = form.ComposeFrame();
    long sumX = 0, sumY = 0, n = 0;
    for (int y = 0; y < frame.Height(); ++y) {
        for (int x = 0; x < frame.Width(); ++x) {
            if (fw::GetRValue(fw::ReadPixel(frame, x, y)) < 100) {
                sumX += x;
                sumY += y;
                ++n;
            }
        }
    }
    // Guards the divisions below. The mean position of the ink is taken as the centre of the "0",
    // and the panel's own centre is (10 + 180 / 2, 10 + 80 / 2) = (100, 50).
    ASSERT_GT(n, 0);
    EXPECT_NEAR(static_cast<double>(sumX) / n, 100.0, 3.0);
    EXPECT_NEAR(static_cast<double>(sumY) / n, 50.0, 5.0);
}

// A rendered line draws over the target's pixels inside its clip rectangle and nowhere else.
TEST(TextTest, ARenderedLineDrawsOnlyInsideTheClip) {
    const fw::TFont font{"Verdana", 20, 0, fw::clWindowText};
    const auto line = fw::PlatformText().RenderLine(font, "WWWW");
    ASSERT_NE(line, nullptr);
    ASSERT_GT(line->Width(), 20);
    ASSERT_GT(line->Height(), 10);
    EXPECT_EQ(fw::PlatformText().RenderLine(font, ""), nullptr);

    const int w = line->Width() + 20, h = line->Height() + 20;
    fw::Bitmap target(w, h);
    fw::FillRect(target, 0, 0, w, h, fw::clWhite);
    // The clip takes the middle of the line; the line starts left of the picture.
    const fw::PixelRect clip{5, 10, w / 2, line->Height() / 2};
    // Set only after the white fill, which has to reach the whole bitmap. The clip begins at (5,
    // 10), so the line's first 8 columns, -3 to 4, and its first two rows, 8 and 9, must not
    // appear.
    target.SetClip(clip);
    line->DrawOnto(target, -3, 8);
    int inked = 0;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const std::uint32_t p = target.Row(y)[x];
            if (!clip.Contains(x, y)) {
                ASSERT_EQ(fw::ColorFromPixel(p), fw::clWhite) << x << "," << y;
            } else if (fw::GetRValue(fw::ColorFromPixel(p)) < 100) {
                ++inked;
            }
        }
    }
    // Without this a line that draws nothing would pass.
    EXPECT_GT(inked, 10);
}

TEST(TextTest, SplitsOnlyAtCrLf) {
    using V = std::vector<std::string>;
    // A CR LF at the end opens one more line, so this text has three.
    EXPECT_EQ(fw::SplitLines("a\r\nb\r\n"), (V{"a", "b", ""}));
    EXPECT_EQ(fw::SplitLines("a\nb\rc"), (V{"a\nb\rc"}));
    EXPECT_EQ(fw::SplitLines(""), (V{""}));
    EXPECT_EQ(fw::IntToStr(-42), "-42");
}

}  // namespace
