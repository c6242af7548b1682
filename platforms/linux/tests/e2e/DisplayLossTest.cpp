/*
 * Runs the game on an X server of its own, waits for its window, then takes away either the server
 * or the window. The game must then end by itself within the patience, with exit code 1 and a
 * single line on stderr.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <ostream>
#include <string>

#include "harness/GameProcess.h"
#include "harness/GameSession.h"
#include "harness/XClient.h"
#include "harness/XvfbSession.h"

namespace {

using namespace e2e;

struct LossCase {
    // The client comes as a reference to its owning pointer, so that a case can close the
    // connection itself.
    const char* name;
    // Takes the display or the window away from the running game.
    std::function<void(XvfbSession&, std::unique_ptr<XClient>&, WindowId)> takeAway;
};

const LossCase kLosses[] = {
    {"XServerEnds",
     [](XvfbSession& xvfb, std::unique_ptr<XClient>& x, WindowId) {
         x.reset();  // the test's own connection must not outlive the server
         xvfb.Kill();
     }},
    {"AnotherProgramDestroysTheWindow",
     [](XvfbSession&, std::unique_ptr<XClient>& x, WindowId window) { x->Destroy(window); }},
};

void PrintTo(const LossCase& c, std::ostream* os) {
    *os << c.name;
}

class DisplayLossTest : public testing::TestWithParam<LossCase> {};

TEST_P(DisplayLossTest, EndsWithOneLineOfItsOwnAndExitCodeOne) {
    // Declared first and so destroyed last, after the client and the game that use its display.
    XvfbSession xvfb;
    GameProcess game(xvfb.DisplayName());
    auto x = std::make_unique<XClient>(xvfb.DisplayName());
    // The loss must strike a game whose window is already up, not one still starting.
    const WindowId window = WaitForGameWindow(*x, game);

    GetParam().takeAway(xvfb, x, window);

    const auto status = game.WaitForExit(kPatience);
    ASSERT_TRUE(status) << "the game runs on without its window";
    EXPECT_TRUE(status->ExitedWith(1)) << status->Describe();
    const std::string err = game.Stderr();
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    // A search from position 0 backwards can match only at the start, so 0 means the line begins
    // with this prefix.
    EXPECT_EQ(err.rfind("blockfall: ", 0), 0u) << err;
}

INSTANTIATE_TEST_SUITE_P(DisplayLoss, DisplayLossTest, testing::ValuesIn(kLosses),
                         [](const testing::TestParamInfo<LossCase>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
