// scripts/install-deps.sh on a system without apt-get: with packages missing it names them on one
// line and fails; with nothing missing it stays quiet and succeeds.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <ostream>
#include <string>

#include "Support.h"

namespace packaging {
namespace {

struct NoAptCase {
    const char* name;
    const char* dpkgQueryStatus;  // what the stand-in dpkg-query prints for every package
    int exitCode;
    int lines;
};

void PrintTo(const NoAptCase& c, std::ostream* os) {
    *os << c.name;
}

class InstallDepsWithoutAptTest : public testing::TestWithParam<NoAptCase> {};

TEST_P(InstallDepsWithoutAptTest, NamesMissingPackagesOnOneLine) {
    const NoAptCase& c = GetParam();
    // A PATH with grep and a stand-in dpkg-query, and no apt-get.
    const TempDir bin;
    fs::create_symlink("/bin/grep", bin.Path() / "grep");
    const fs::path query = bin.Path() / "dpkg-query";
    std::ofstream(query) << "#!/bin/sh\nprintf '%s' '" << c.dpkgQueryStatus << "'\n";
    fs::permissions(query, fs::perms::owner_all);

    const auto result =
        RunCommand("PATH=" + Quoted(bin.Path().string()) + " /bin/bash " +
                   Quoted(std::string(BLOCKFALL_SOURCE_DIR) + "/scripts/install-deps.sh") + " run");
    EXPECT_EQ(result.exitCode, c.exitCode) << result.output;
    EXPECT_EQ(std::count(result.output.begin(), result.output.end(), '\n'), c.lines)
        << result.output;
    if (c.exitCode != 0) {
        for (const char* package :
             {"g++", "cmake", "libsdl2-dev", "libsdl2-ttf-dev", "libpng-dev"}) {
            EXPECT_NE(result.output.find(std::string(" ") + package), std::string::npos)
                << package << " is not named: " << result.output;
        }
    }
}

const NoAptCase kNoAptCases[] = {
    {"NothingInstalled", "", 1, 1},
    {"EverythingInstalled", "install ok installed", 0, 0},
};

INSTANTIATE_TEST_SUITE_P(InstallDeps, InstallDepsWithoutAptTest, testing::ValuesIn(kNoAptCases),
                         [](const testing::TestParamInfo<NoAptCase>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
}  // namespace packaging
