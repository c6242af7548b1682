/*
 * Checks the game window's title and client size on X, then that SIGTERM and SIGINT each end the
 * process with exit code 0, nothing on stderr and no window left.
 */
#include <gtest/gtest.h>
#include <signal.h>

#include <cstring>

#include "harness/GameProcess.h"
#include "harness/GameSession.h"
#include "harness/XClient.h"
#include "harness/XvfbSession.h"

namespace {

using namespace e2e;

TEST(WindowTest, OpensAWindowTitledForm1With466By566ClientArea) {
    // The session's window is the one that shows the game.
    GameSession session;
    const WindowId window = session.Window();

    EXPECT_EQ(session.X().Title(window), "Form1");
    const Size size = session.X().ClientSize(window);
    EXPECT_EQ(size.width, 466);
    EXPECT_EQ(size.height, 566);
}

// Closing from outside: the signal ends the message loop like closing the window does.
class SignalTest : public testing::TestWithParam<int> {};

TEST_P(SignalTest, EndsTheGameWithExitCodeZero) {
    // The display has to be up before the game and the client connect to it; destruction runs in
    // reverse order, so both go before the server does.
    XvfbSession xvfb;
    GameProcess game(xvfb.DisplayName());
    XClient x(xvfb.DisplayName());
    WaitForGameWindow(x, game);

    game.Signal(GetParam());
    const auto status = game.WaitForExit(kPatience);
    ASSERT_TRUE(status) << "the game still runs after the signal";
    EXPECT_TRUE(status->ExitedWith(0)) << status->Describe();
    EXPECT_EQ(game.Stderr(), "");
    EXPECT_FALSE(x.FindWindow("Form1")) << "the window outlived the process";
}

INSTANTIATE_TEST_SUITE_P(WindowTest, SignalTest, testing::Values(SIGTERM, SIGINT),
                         [](const testing::TestParamInfo<int>& info) {
                             // Gives "TERM" and "INT", so the test names tell the two cases apart
                             // by signal.
                             return std::string(sigabbrev_np(info.param));
                         });

}  // namespace
