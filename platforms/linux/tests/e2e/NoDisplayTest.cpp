#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <ostream>
#include <string>

#include "harness/GameProcess.h"
#include "harness/Wait.h"
#include "harness/XvfbSession.h"

namespace {

using namespace e2e;

struct NoDisplayCase {
    const char* name;
    std::function<std::optional<std::string>()> display;
    std::optional<std::string> videoDriver = "x11";
};

// Xvfb takes the lowest free display numbers for the e2e sessions; one far above them stays
// unserved.
std::optional<std::string> UnservedDisplay() {
    return DisplayNameOf(FindUnusedDisplayNumber(900));
}

const NoDisplayCase kCases[] = {
    {"UnservedDisplayNumber", UnservedDisplay},
    {"DisplayUnset", [] { return std::optional<std::string>(); }},
    {"MalformedDisplayName", [] { return std::optional<std::string>("no-such-display"); }},
    // SDL left to choose falls back to drawing off-screen: still no display for a player.
    {"DisplayUnsetAndNoDriverChosen", [] { return std::optional<std::string>(); }, std::nullopt},
    // A driver of SDL's that the game does not serve would draw off-screen, unseen.
    {"DriverOfNoDisplayServer", [] { return std::optional<std::string>(); }, "offscreen"},
};

void PrintTo(const NoDisplayCase& c, std::ostream* os) {
    *os << c.name;
}

class NoDisplayTest : public testing::TestWithParam<NoDisplayCase> {};

TEST_P(NoDisplayTest, PrintsOneLineOnStderrAndExitsWithCodeOne) {
    GameProcess game(GetParam().display(), GetParam().videoDriver);

    const auto status = game.WaitForExit(kPatience);
    ASSERT_TRUE(status) << "the game hangs without a display";
    EXPECT_TRUE(status->ExitedWith(1)) << status->Describe();
    const std::string err = game.Stderr();
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    EXPECT_TRUE(err.size() > 1 && err.back() == '\n') << err;
    EXPECT_EQ(game.Stdout(), "");
}

INSTANTIATE_TEST_SUITE_P(NoDisplay, NoDisplayTest, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<NoDisplayCase>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
