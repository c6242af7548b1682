// scripts/test-phases.sh runs phases of `make test` side by side: whichever of them fails, the
// whole fails, after every phase has ended and said how it went, and the failed one's log is
// shown.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <utility>

#include "Support.h"

namespace packaging {
namespace {

struct PhasesCase {
    const char* name;
    const char* first;  // each phase's command
    const char* second;
    int exitCode;
};

void PrintTo(const PhasesCase& c, std::ostream* os) {
    *os << c.name;
}

class TestPhasesTest : public testing::TestWithParam<PhasesCase> {};

TEST_P(TestPhasesTest, FailsWhenAnyPhaseFailsAndReportsEachOnce) {
    const PhasesCase& c = GetParam();
    const TempDir logs;
    const auto result = RunCommand(
        "BLOCKFALL_LOG_DIR=" + Quoted(logs.Path().string()) + " /bin/bash " +
        Quoted(std::string(BLOCKFALL_SOURCE_DIR) + "/scripts/test-phases.sh") +
        " first -- /bin/sh -c " + Quoted(c.first) + " :: second -- /bin/sh -c " + Quoted(c.second));
    EXPECT_EQ(result.exitCode == 0, c.exitCode == 0) << result.output;
    for (const auto& [name, command] :
         {std::pair<std::string, std::string>{"first", c.first}, {"second", c.second}}) {
        const bool failed = command.find("exit 1") != std::string::npos;
        const std::string line =
            name + std::string(18 - name.size(), ' ') + (failed ? " FAILED" : " ok");
        EXPECT_NE(result.output.find(line), std::string::npos) << line << " in:\n" << result.output;
        // A failed phase's log is shown; a passing one's is not.
        EXPECT_EQ(result.output.find("said " + name) != std::string::npos, failed) << result.output;
    }
}

const PhasesCase kPhasesCases[] = {
    {"BothPass", "echo said first", "echo said second", 0},
    {"TheFirstFails", "echo said first; exit 1", "echo said second", 1},
    {"TheSecondFails", "echo said first", "echo said second; exit 1", 1},
    {"BothFail", "echo said first; exit 1", "echo said second; exit 1", 1},
};

INSTANTIATE_TEST_SUITE_P(TestPhases, TestPhasesTest, testing::ValuesIn(kPhasesCases),
                         [](const testing::TestParamInfo<PhasesCase>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
}  // namespace packaging
