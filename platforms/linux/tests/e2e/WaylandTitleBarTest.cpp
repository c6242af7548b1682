/*
 * Starts a weston session with the game in it, polls pictures of the compositor's output until the
 * board gives the client area's origin, then measures the title bar rows above that point in a
 * fresh picture.
 */
#include <gtest/gtest.h>

#include <iostream>
#include <optional>
#include <string>

#include "harness/FailureCapture.h"
#include "harness/GameScreen.h"
#include "harness/Scaled.h"
#include "harness/Wait.h"
#include "harness/WestonSession.h"

namespace {

using namespace e2e;
using namespace e2e::screen;

// weston draws no title bars: libdecor's plugin draws the window's, which the player moves,
// maximises and closes it by.
TEST(WaylandTitleBarTest, TheWindowHasATitleBar) {
    WestonSession weston;
    GameProcess game(weston.GameEnvironment());
    std::optional<Point> origin;
    ASSERT_TRUE(WaitUntil(
                    [&] {
                        origin = FindGameOrigin(weston.Grab(), 1);
                        // A true Poll() ends the wait as well, without a board, which is why
                        // origin is tested again after WaitUntil.
                        return origin || game.Poll();
                    },
                    kStartPatience) &&
                origin)
        << "the game never showed its board; its stderr: " << game.Stderr();
    const Capture output = weston.Grab();
    const int rows = TitleBarRows(output, *origin, kClientWidth);
    EXPECT_GE(rows, 20) << "no title bar above the client area";
    if (HasFailure() && output.SavePng(FailurePictureName())) {
        std::cerr << "the compositor's output: " << FailurePictureName() << '\n';
    }
}

}  // namespace
