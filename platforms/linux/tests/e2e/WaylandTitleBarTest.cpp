#include <gtest/gtest.h>

#include <iostream>
#include <map>
#include <optional>
#include <string>
#include <tuple>

#include "harness/FailureCapture.h"
#include "harness/GameScreen.h"
#include "harness/Scaled.h"
#include "harness/Wait.h"
#include "harness/WestonSession.h"

namespace {

using namespace e2e;
using namespace e2e::screen;

// How many rows right above the client area at `origin` are mostly one colour across its width,
// as a title bar's are and a desktop's background is not.
int BarRowsAbove(const Capture& screen, Point origin, int width) {
    int rows = 0;
    for (int y = origin.y - 1; y >= 0; --y, ++rows) {
        std::map<std::tuple<int, int, int>, int> colours;
        int most = 0;
        for (int x = origin.x; x < origin.x + width && x < screen.width; ++x) {
            const Rgb c = screen.At(x, y);
            most = std::max(most, ++colours[{c.r, c.g, c.b}]);
        }
        if (most * 4 < width * 3) break;
    }
    return rows;
}

// weston draws no title bars: libdecor's plugin draws the window's, which the player moves,
// maximises and closes it by.
TEST(WaylandTitleBarTest, TheWindowHasATitleBar) {
    WestonSession weston;
    GameProcess game(weston.GameEnvironment());
    std::optional<Point> origin;
    ASSERT_TRUE(WaitUntil(
                    [&] {
                        origin = FindGameOrigin(weston.Grab(), 1);
                        return origin || game.Poll();
                    },
                    kStartPatience) &&
                origin)
        << "the game never showed its board; its stderr: " << game.Stderr();
    const Capture output = weston.Grab();
    const int rows = BarRowsAbove(output, *origin, kClientWidth);
    EXPECT_GE(rows, 20) << "no title bar above the client area";
    if (HasFailure() && output.SavePng(FailurePictureName())) {
        std::cerr << "the compositor's output: " << FailurePictureName() << '\n';
    }
}

}  // namespace
