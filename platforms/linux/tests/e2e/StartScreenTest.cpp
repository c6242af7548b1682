#include <gtest/gtest.h>

#include <optional>
#include <sstream>
#include <string>

#include "harness/FailureCapture.h"
#include "harness/GameScreen.h"
#include "harness/GameSession.h"

namespace {

using namespace e2e;
using namespace e2e::screen;

// The start screen as the player first sees it: one capture, read in parts.
class StartScreenTest : public testing::Test {
  protected:
    void SetUp() override {
        auto shown =
            session_.WaitForPicture([](const Capture& c) { return FindMessageBox(c).has_value(); });
        ASSERT_TRUE(shown) << "no start prompt";
        screen_ = *shown;
        box_ = *FindMessageBox(screen_);
    }

    void TearDown() override { SaveWindowIfFailed(session_); }

    // Collects the pixels of `area` that differ from `expected(x, y)`, skipping those under the
    // message box; reports the first few.
    template <class Expected>
    testing::AssertionResult Matches(const Rect& area, Expected expected) {
        int wrong = 0;
        std::ostringstream first;
        for (int y = area.top; y <= area.Bottom(); ++y) {
            for (int x = area.left; x <= area.Right(); ++x) {
                if (box_.Contains({x, y})) continue;
                const Rgb want = expected(x, y);
                const Rgb got = screen_.At(x, y);
                if (got == want) continue;
                if (wrong++ < 5)
                    first << " (" << x << ", " << y << ") is " << got << " not " << want;
            }
        }
        if (wrong == 0) return testing::AssertionSuccess();
        return testing::AssertionFailure() << wrong << " pixels differ:" << first.str();
    }

    Rgb Background(int y) const { return screen_.At(5, y); }

    GameSession session_;
    Capture screen_;
    Rect box_;
};

TEST_F(StartScreenTest, BoardIsFramedAndFilledWithTheGuideBandAlongItsLeftEdge) {
    // Image pixel (x, y): a 3-pixel pen centred on the outline leaves two pixels of frame on
    // each side; the band of "no tetrimino" covers image columns 0..2 from row 2 to row 502.
    const auto expected = [](int cx, int cy) {
        const int x = cx - kBoardLeft;
        const int y = cy - kBoardTop;
        if (x <= 2 && y >= 2 && y <= 502) return kGuideColour;
        if (x <= 1 || x >= kBoardWidth - 2 || y <= 1 || y >= kBoardHeight - 2) return kFrameColour;
        return kFillColour;
    };
    EXPECT_TRUE(Matches({kBoardLeft, kBoardTop, kBoardWidth, kBoardHeight}, expected));
}

TEST_F(StartScreenTest, SidePanelsShowTheirColoursAndCaptionsInTheColumnRightOfTheBoard) {
    struct Pair {
        const char* name;
        int top;
        Rgb colour;
    };
    const Pair pairs[] = {
        {"level", 30, {230, 88, 44}},
        {"rows left", 149, {246, 219, 38}},
        {"help", 268, {43, 215, 213}},
    };
    for (const Pair& p : pairs) {
        SCOPED_TRACE(p.name);
        const Rect head{291, p.top, 145, 25};
        const Rect value{291, p.top + 25, 145, 89};
        // Flat panels: every pixel is the panel's colour or the darker ink of its caption.
        for (const Rect& panel : {head, value}) {
            int ink = 0;
            for (int y = panel.top; y <= panel.Bottom(); ++y) {
                for (int x = panel.left; x <= panel.Right(); ++x) {
                    if (box_.Contains({x, y})) continue;
                    const Rgb c = screen_.At(x, y);
                    if (c == p.colour) continue;
                    ++ink;
                    ASSERT_TRUE(c.r <= p.colour.r && c.g <= p.colour.g && c.b <= p.colour.b)
                        << "(" << x << ", " << y << ") is " << c;
                }
            }
            // The prompt covers the left part of "Help:" and of "F1": the part clear of the box
            // holds ink all the same.
            EXPECT_GT(ink, 20) << "no caption in the panel at y " << panel.top;
            // The edges are the panel's colour: captions are centred, clear of them.
            const auto panelColour = [&](int, int) { return p.colour; };
            EXPECT_TRUE(Matches({panel.left, panel.top, panel.width, 2}, panelColour));
            EXPECT_TRUE(Matches({panel.left, panel.Bottom() - 1, panel.width, 2}, panelColour));
            EXPECT_TRUE(Matches({panel.left, panel.top, 2, panel.height}, panelColour));
            EXPECT_TRUE(Matches({panel.Right() - 1, panel.top, 2, panel.height}, panelColour));
        }
        // Background on both sides of the pair and in the 5-pixel gap below it.
        const auto background = [&](int, int y) { return Background(y); };
        EXPECT_TRUE(Matches({286, p.top, 5, 114}, background));
        EXPECT_TRUE(Matches({436, p.top, 30, 114}, background));
        EXPECT_TRUE(Matches({291, p.top + 114, 145, 5}, background));
    }
}

TEST_F(StartScreenTest, BackgroundIsAGradientOfSixPixelStripesDarkeningDownwards) {
    // Where no component lies: the margins around board and panels and the area below the
    // panels. Every row there has one colour.
    const auto background = [&](int, int y) { return Background(y); };
    EXPECT_TRUE(Matches({0, 0, kClientWidth, 30}, background));
    EXPECT_TRUE(Matches({0, 0, 30, kClientHeight}, background));
    EXPECT_TRUE(Matches({436, 0, 30, kClientHeight}, background));
    EXPECT_TRUE(Matches({0, 536, kClientWidth, 30}, background));
    EXPECT_TRUE(Matches({291, 382, 145, 154}, background));

    // From stripe to stripe every component above 0 drops by one; within a stripe nothing
    // changes.
    for (int y = 1; y < kClientHeight; ++y) {
        Rgb want = Background(y - 1);
        if (y % 6 == 0) {
            for (std::uint8_t* c : {&want.r, &want.g, &want.b}) {
                if (*c > 0) --*c;
            }
        }
        ASSERT_EQ(Background(y), want) << "at row " << y;
    }
}

TEST_F(StartScreenTest, StartPromptIsOneLineOfDarkTextInAGreyBoxCentredOnTheWindow) {
    EXPECT_EQ(box_.left, kMessageCentreX - box_.width / 2);
    EXPECT_EQ(box_.top, kMessageCentreY - box_.height / 2);

    // A 20-pixel grey margin all round the text, which is dark ink on the same grey.
    const Rect label{box_.left + kMessageMargin, box_.top + kMessageMargin,
                     box_.width - 2 * kMessageMargin, box_.height - 2 * kMessageMargin};
    ASSERT_GT(label.width, 0);
    ASSERT_GT(label.height, 0);
    int ink = 0;
    for (int y = box_.top; y <= box_.Bottom(); ++y) {
        for (int x = box_.left; x <= box_.Right(); ++x) {
            const Rgb c = screen_.At(x, y);
            if (!label.Contains({x, y})) {
                ASSERT_EQ(c, kMessageGrey) << "margin pixel (" << x << ", " << y << ")";
                continue;
            }
            ASSERT_TRUE(c.r == c.g && c.g == c.b && c.r <= kMessageGrey.r)
                << "text pixel (" << x << ", " << y << ") is " << c;
            if (IsDark(c)) ++ink;
        }
    }
    EXPECT_GT(ink, 100);

    // The label is as wide as its one line of text.
    const auto lines = TextLines(screen_, box_);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NEAR(lines[0].left, label.left, 3);
    EXPECT_NEAR(lines[0].Right(), label.Right(), 3);
}

}  // namespace
