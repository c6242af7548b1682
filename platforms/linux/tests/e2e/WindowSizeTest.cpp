#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <ostream>
#include <string>

#include "harness/FailureCapture.h"
#include "harness/GameProcess.h"
#include "harness/GameScreen.h"
#include "harness/GameSession.h"
#include "harness/Scaled.h"
#include "harness/XClient.h"
#include "harness/XvfbSession.h"

namespace {

using namespace e2e;
using namespace e2e::screen;

constexpr Rgb kSkyBlue{166, 202, 240};

// Desktops offer to maximise only a window whose size is not fixed; it never gets smaller than
// designed.
TEST(WindowSizeTest, WindowMayGrowButNotShrinkBelowItsDesignedSize) {
    GameSession session;
    const XClient::SizeLimits limits = session.X().Limits(session.Window());
    EXPECT_EQ(limits.min.width, kClientWidth);
    EXPECT_EQ(limits.min.height, kClientHeight);
    EXPECT_EQ(limits.max.width, 0) << "a largest size keeps desktops from maximising";
    EXPECT_EQ(limits.max.height, 0);
}

// What a window manager does when it maximises the window: the client area grows, nothing
// moves, sky blue fills the rest, and a message shown now is centred on the new outer size.
TEST(WindowSizeTest, MaximisedWindowKeepsItsLayoutAndCentresNewMessagesOnItsNewSize) {
    GameSession session;
    const auto prompt =
        session.WaitForPicture([](const Capture& c) { return FindMessageBox(c).has_value(); });
    ASSERT_TRUE(prompt);
    const Rect promptBox = *FindMessageBox(*prompt);

    constexpr int kWidth = 1000;
    constexpr int kHeight = 740;
    session.X().Resize(session.Window(), kWidth, kHeight);
    const auto large = session.WaitForPicture([](const Capture& c) {
        return c.width == kWidth && c.height == kHeight &&
               c.At(kWidth - 1, kHeight - 1) == kSkyBlue;
    });
    ASSERT_TRUE(large) << "the larger window never showed sky blue in its far corner";
    EXPECT_TRUE(BoardIsPainted(*large)) << "the board left its place";
    // The background image stays 474 x 600 from the corner: sky blue right of and below it.
    EXPECT_EQ(large->At(474, 10), kSkyBlue);
    EXPECT_NE(large->At(473, 10), kSkyBlue);
    EXPECT_EQ(large->At(10, 600), kSkyBlue);
    // The prompt shown before stays where it was.
    const auto kept = FindMessageBox(*large);
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->left, promptBox.left);
    EXPECT_EQ(kept->top, promptBox.top);

    session.Press(Key::F1);
    // Outer size: the client area and the frame the form allows for, 8 x 34.
    const int centreX = (kWidth + 8) / 2;
    const int centreY = (kHeight + 34) / 2;
    const auto help = session.WaitForPicture(
        [&](const Capture& c) { return FindMessageBox(c, centreX).has_value(); });
    ASSERT_TRUE(help) << "no help box through the new centre";
    const Rect box = *FindMessageBox(*help, centreX);
    EXPECT_NEAR(box.left + box.width / 2, centreX, 1);
    EXPECT_NEAR(box.top + box.height / 2, centreY, 1);
}

struct ScreenCase {
    const char* name;
    int width;
    int height;
    Point2 expected;  // where the window's client area lies
};

// The designed place is (360, 275); the window with the frame the form allows is 474 x 600.
const ScreenCase kScreens[] = {
    {"LargeScreenKeepsTheDesignedPlace", 1280, 1024, {360, 275}},
    {"Screen768HighMovesItUpOnly", 1024, 768, {360, 168}},
    {"SmallScreenMovesItLeftAndToTheTop", 640, 480, {166, 0}},
};

void PrintTo(const ScreenCase& c, std::ostream* os) {
    *os << c.name << ": a " << c.width << "x" << c.height << " screen, the client area at ("
        << c.expected.x << ", " << c.expected.y << ")";
}

class PlacementTest : public testing::TestWithParam<ScreenCase> {};

TEST_P(PlacementTest, WindowLiesWhereItFitsTheScreen) {
    XvfbSession xvfb(GetParam().width, GetParam().height);
    GameProcess game(xvfb.DisplayName());
    XClient x(xvfb.DisplayName());
    const WindowId window = WaitForGameWindow(x, game);
    const Point2 at = x.Position(window);
    EXPECT_EQ(at.x, GetParam().expected.x);
    EXPECT_EQ(at.y, GetParam().expected.y);
}

INSTANTIATE_TEST_SUITE_P(WindowSize, PlacementTest, testing::ValuesIn(kScreens),
                         [](const testing::TestParamInfo<ScreenCase>& info) {
                             return std::string(info.param.name);
                         });

struct DpiCase {
    const char* name;
    std::optional<std::string> resources;
    int scale;
};

const DpiCase kDpis[] = {
    {"NoResources", std::nullopt, 1},
    {"Dpi144StaysAtOne", "Xft.dpi:\t144\n", 1},
    {"Dpi192DoublesTheWindow", "Xft.antialias:\t1\nXft.dpi:\t192\n", 2},
    {"Dpi288TriplesIt", "Xft.dpi: 288\n", 3},
};

void PrintTo(const DpiCase& c, std::ostream* os) {
    *os << c.name << ": scale " << c.scale;
}

class DesktopScaleTest : public testing::TestWithParam<DpiCase> {};

// The window is as many times larger as Xft.dpi asks, every pixel of the game a crisp square,
// the picture the same as at the base size.
TEST_P(DesktopScaleTest, WindowShowsTheGameEnlargedWithCrispSquares) {
    const int n = GetParam().scale;
    XvfbSession xvfb(2048, 2048);
    XClient x(xvfb.DisplayName());
    if (GetParam().resources) x.SetResources(*GetParam().resources);
    GameProcess game(xvfb.DisplayName());
    const WindowId window = WaitForGameWindow(x, game);

    const Size size = x.ClientSize(window);
    EXPECT_EQ(size.width, kClientWidth * n);
    EXPECT_EQ(size.height, kClientHeight * n);
    const auto shown = WaitFor([&] { return x.GrabIfReadable(window); },
                               [&](const std::optional<Capture>& c) {
                                   return c && c->width == kClientWidth * n &&
                                          BoardIsPainted(Shrunk(*c, n)) &&
                                          FindMessageBox(Shrunk(*c, n)).has_value();
                               });
    ASSERT_TRUE(shown) << "the window never showed the start screen at scale " << n;
    const Capture& picture = **shown;
    EXPECT_EQ(MixedSquares(picture, n), 0) << "blended or shifted pixels";
    const Rect box = *FindMessageBox(Shrunk(picture, n));
    EXPECT_NEAR(box.left + box.width / 2, kMessageCentreX, 1);
    EXPECT_NEAR(box.top + box.height / 2, kMessageCentreY, 1);
}

INSTANTIATE_TEST_SUITE_P(WindowSize, DesktopScaleTest, testing::ValuesIn(kDpis),
                         [](const testing::TestParamInfo<DpiCase>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
