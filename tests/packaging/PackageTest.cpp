// The Debian package that CPack builds: its files, and dependencies worked out from the program's
// libraries plus the font it finds through fontconfig. One test, so that one cpack run (which
// also makes sure the build tree is up to date) serves every check.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <sstream>
#include <string>

#include "Support.h"

namespace packaging {
namespace {

std::string Field(const fs::path& deb, const std::string& name) {
    const auto result = RunCommand("dpkg-deb --field " + Quoted(deb.string()) + " " + name);
    EXPECT_EQ(result.exitCode, 0) << result.output;
    std::string value = result.output;
    while (!value.empty() && value.back() == '\n') value.pop_back();
    return value;
}

// The package names in a Depends field, without versions.
std::set<std::string> PackageNames(const std::string& depends) {
    std::set<std::string> names;
    std::string name;
    bool inVersion = false;
    for (char c : depends + ",") {
        if (c == '(') inVersion = true;
        if (c == ')') inVersion = false;
        if (inVersion || c == ' ' || c == ')') continue;
        if (c == ',' || c == '|') {
            if (!name.empty()) names.insert(name);
            name.clear();
        } else {
            name += c;
        }
    }
    return names;
}

// The mode of each path in `dpkg-deb --contents`, whose lines read
// "<mode> <owner>/<group> <size> <date> <time> <path>".
std::map<std::string, std::string> Modes(const std::string& listing) {
    std::map<std::string, std::string> modes;
    std::istringstream lines(listing);
    std::string line;
    while (std::getline(lines, line)) {
        const auto space = line.rfind(' ');
        if (space != std::string::npos) modes[line.substr(space + 1)] = line.substr(0, 10);
    }
    return modes;
}

TEST(PackageTest, HoldsTheProgramAndDependsOnWhatItNeeds) {
    if (!OnPath("dpkg-deb") || !OnPath("dpkg-shlibdeps")) {
        GTEST_SKIP() << "dpkg-deb or dpkg-shlibdeps is not installed (Debian package dpkg-dev)";
    }
    const TempDir dir;
    const auto cpack = RunCommand(Quoted(BLOCKFALL_CPACK_COMMAND) + " --config " +
                                  Quoted(std::string(BLOCKFALL_BUILD_DIR) + "/CPackConfig.cmake") +
                                  " -B " + Quoted(dir.path().string()));
    ASSERT_EQ(cpack.exitCode, 0) << cpack.output;
    fs::path deb;
    for (const auto& e : fs::directory_iterator(dir.path())) {
        if (e.path().extension() == ".deb") deb = e.path();
    }
    ASSERT_FALSE(deb.empty()) << "cpack made no .deb:\n" << cpack.output;

    EXPECT_EQ(Field(deb, "Package"), "blockfall");
    EXPECT_EQ(Field(deb, "Version"), BLOCKFALL_VERSION);

    const std::string depends = Field(deb, "Depends");
    const auto names = PackageNames(depends);
    for (const char* needed : {"fonts-dejavu-core", "libsdl2-2.0-0", "libsdl2-ttf-2.0-0",
                               "libfontconfig1", "libc6", "libstdc++6"}) {
        EXPECT_TRUE(names.count(needed)) << needed << " missing from Depends: " << depends;
    }
    for (const auto& name : names) {
        EXPECT_EQ(name.find("-dev"), std::string::npos) << "Depends on " << name;
    }
    // The library packages carry the minimum versions that dpkg-shlibdeps found.
    EXPECT_NE(depends.find("libsdl2-2.0-0 (>="), std::string::npos) << depends;

    const auto listing = RunCommand("dpkg-deb --contents " + Quoted(deb.string()));
    ASSERT_EQ(listing.exitCode, 0) << listing.output;
    auto modes = Modes(listing.output);
    const std::pair<const char*, const char*> files[] = {
        {"./usr/bin/blockfall", "-rwxr-xr-x"},
        {"./usr/share/applications/blockfall.desktop", "-rw-r--r--"},
        {"./usr/share/icons/hicolor/32x32/apps/blockfall.png", "-rw-r--r--"},
        {"./usr/share/icons/hicolor/256x256/apps/blockfall.png", "-rw-r--r--"},
        {"./usr/share/metainfo/io.github.blockfall.blockfall.metainfo.xml", "-rw-r--r--"},
    };
    for (const auto& [file, mode] : files) {
        EXPECT_EQ(modes[file], mode) << file << " in the package:\n" << listing.output;
    }
}

}  // namespace
}  // namespace packaging
