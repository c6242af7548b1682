// The Debian package and the hardening of the program: the package's files, its dependencies
// worked out from the program's libraries plus the font it finds through fontconfig, lintian's
// verdict, and the flags that a distribution builds with, seen in the programs themselves.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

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

// What `readelf` shows of a program's hardening.
struct Hardening {
    bool pie = false;
    bool relro = false;
    bool bindNow = false;
    bool stackProtector = false;
};

Hardening HardeningOf(const fs::path& program) {
    const auto run = [&](const std::string& options) {
        const auto result = RunCommand("readelf -W " + options + " " + Quoted(program.string()));
        EXPECT_EQ(result.exitCode, 0) << result.output;
        return result.output;
    };
    const std::string header = run("--file-header");
    const std::string segments = run("--program-headers");
    const std::string dynamic = run("--dynamic");
    const std::string symbols = run("--dyn-syms");
    Hardening h;
    h.pie = header.find("DYN (Position-Independent Executable") != std::string::npos;
    h.relro = segments.find("GNU_RELRO") != std::string::npos;
    h.bindNow = dynamic.find("BIND_NOW") != std::string::npos ||
                dynamic.find("Flags: NOW") != std::string::npos;
    h.stackProtector = symbols.find("__stack_chk_fail") != std::string::npos;
    return h;
}

// The program's sources (everything but the tests and benchmarks) that the compilation database
// of `tree` shows compiled without optimisation or without _FORTIFY_SOURCE. Fortify leaves a
// mark in the program (a call of a checked function such as __memcpy_chk) only where the
// compiler sees a buffer of known size, which this program may not have, so its compile commands
// are the evidence.
std::vector<std::string> SourcesWithoutFortify(const fs::path& tree) {
    std::istringstream database(ReadFile(tree / "compile_commands.json"));
    std::vector<std::string> unfortified;
    std::string line, command;
    while (std::getline(database, line)) {
        if (line.find("\"command\": ") != std::string::npos) command = line;
        const auto file = line.find("\"file\": ");
        if (file == std::string::npos) continue;
        const std::string path = line.substr(file);
        if (path.find("/tests/") != std::string::npos ||
            path.find("/bench/") != std::string::npos) {
            continue;
        }
        const auto defined = command.rfind("-D_FORTIFY_SOURCE=");
        const auto undefined = command.rfind("-U_FORTIFY_SOURCE");
        const bool fortified = defined != std::string::npos &&
                               (undefined == std::string::npos || undefined < defined) &&
                               command[defined + 18] >= '1' && command[defined + 18] <= '3';
        const bool optimised = command.find(" -O0") == std::string::npos &&
                               (command.find(" -O2") != std::string::npos ||
                                command.find(" -O3") != std::string::npos ||
                                command.find(" -Os") != std::string::npos);
        if (!fortified || !optimised) unfortified.push_back(path);
    }
    return unfortified;
}

void ExpectHardened(const fs::path& program, const fs::path& tree) {
    const Hardening h = HardeningOf(program);
    EXPECT_TRUE(h.pie) << program << " is not a position-independent executable";
    EXPECT_TRUE(h.relro) << program << " has no read-only relocations";
    EXPECT_TRUE(h.bindNow) << program << " binds its symbols lazily";
    EXPECT_TRUE(h.stackProtector) << program << " has no stack protector";
    const auto unfortified = SourcesWithoutFortify(tree);
    EXPECT_TRUE(unfortified.empty()) << unfortified.size() << " sources built without fortify, "
                                     << (unfortified.empty() ? "" : unfortified.front());
}

// The project's Release flags, or Debian's (build type None), as the Makefile builds.
TEST(HardeningTest, ReleaseBuildOfTheProgramIsHardened) {
    if (!OnPath("readelf")) GTEST_SKIP() << "readelf is not installed (Debian package binutils)";
    const std::string type = BLOCKFALL_BUILD_TYPE;
    if (type != "Release" && type != "None") {
        GTEST_SKIP() << "the build tree is built as " << type;
    }
    ExpectHardened(BLOCKFALL_PROGRAM, BLOCKFALL_BUILD_DIR);
}

// The package as `make package` builds it, in a build tree of its own under this one, then its
// files, its dependencies, lintian's verdict and the hardening of the packaged program. One test,
// so that one package build serves every check. Where this tree is built with Debian's flags (the
// Makefile's is), the package takes its program rather than compiling it again.
TEST(PackageTest, BuildsALintCleanPackageOfTheHardenedProgram) {
    for (const char* tool :
         {"dpkg-deb", "dpkg-shlibdeps", "dpkg-buildflags", "lintian", "readelf"}) {
        if (!OnPath(tool)) {
            GTEST_SKIP() << tool
                         << " is not installed (Debian packages dpkg-dev, lintian, binutils)";
        }
    }
    const fs::path tree = fs::path(BLOCKFALL_BUILD_DIR) / "package-tree";
    fs::remove_all(tree / "dist");
    const auto build =
        RunCommand(Quoted(std::string(BLOCKFALL_SOURCE_DIR) + "/scripts/build-package.sh") + " " +
                   Quoted(tree.string()) + " 2 " + Quoted(BLOCKFALL_BUILD_DIR));
    ASSERT_EQ(build.exitCode, 0) << build.output;
    fs::path deb;
    for (const auto& e : fs::directory_iterator(tree / "dist")) {
        if (e.path().extension() == ".deb") deb = e.path();
    }
    ASSERT_FALSE(deb.empty()) << "no .deb was built:\n" << build.output;

    EXPECT_EQ(Field(deb, "Package"), "blockfall");
    EXPECT_EQ(Field(deb, "Version"), BLOCKFALL_VERSION);
    EXPECT_EQ(Field(deb, "Section"), "games");

    const std::string depends = Field(deb, "Depends");
    const auto names = PackageNames(depends);
    for (const char* needed : {"fonts-dejavu-core", "libsdl2-2.0-0", "libsdl2-ttf-2.0-0",
                               "libfontconfig1", "libc6", "libstdc++6"}) {
        EXPECT_TRUE(names.count(needed)) << needed << " missing from Depends: " << depends;
    }
    for (const auto& name : names) {
        EXPECT_EQ(name.find("-dev"), std::string::npos) << "Depends on " << name;
    }
    // The native window's title bar under GNOME comes from libdecor's plugin, loaded at run time.
    EXPECT_EQ(Field(deb, "Recommends"), "libdecor-0-plugin-1-cairo | libdecor-0-plugin-1");
    // The library packages carry the minimum versions that dpkg-shlibdeps found.
    EXPECT_NE(depends.find("libsdl2-2.0-0 (>="), std::string::npos) << depends;

    const auto listing = RunCommand("dpkg-deb --contents " + Quoted(deb.string()));
    ASSERT_EQ(listing.exitCode, 0) << listing.output;
    auto modes = Modes(listing.output);
    const std::pair<const char*, const char*> files[] = {
        {"./usr/games/blockfall", "-rwxr-xr-x"},
        {"./usr/share/applications/blockfall.desktop", "-rw-r--r--"},
        {"./usr/share/icons/hicolor/32x32/apps/blockfall.png", "-rw-r--r--"},
        {"./usr/share/icons/hicolor/256x256/apps/blockfall.png", "-rw-r--r--"},
        {"./usr/share/metainfo/io.github.blockfall.blockfall.metainfo.xml", "-rw-r--r--"},
        {"./usr/share/man/man6/blockfall.6.gz", "-rw-r--r--"},
        {"./usr/share/doc/blockfall/copyright", "-rw-r--r--"},
        {"./usr/share/doc/blockfall/changelog.gz", "-rw-r--r--"},
    };
    for (const auto& [file, mode] : files) {
        EXPECT_EQ(modes[file], mode) << file << " in the package:\n" << listing.output;
    }
    EXPECT_EQ(modes.count("./usr/bin/blockfall"), 0u) << listing.output;

    const TempDir root;
    const auto unpack = RunCommand("dpkg-deb --extract " + Quoted(deb.string()) + " " +
                                   Quoted(root.Path().string()));
    ASSERT_EQ(unpack.exitCode, 0) << unpack.output;
    // /usr/games is not on every PATH (not on root's, nor on systemd's default): the desktop entry
    // names the program by its full path.
    auto entry = ReadDesktopEntry(root.Path() / "usr/share/applications/blockfall.desktop");
    EXPECT_EQ(entry["Exec"], "/usr/games/blockfall");
    ExpectHardened(root.Path() / "usr/games/blockfall", tree);

    // Every finding of lintian at warning level or above fails; the tags are printed.
    const auto lint =
        RunCommand("lintian --fail-on error,warning --tag-display-limit 0 " + Quoted(deb.string()));
    EXPECT_EQ(lint.exitCode, 0) << lint.output;
    for (const char* level : {"\nE: ", "\nW: "}) {
        EXPECT_EQ(("\n" + lint.output).find(level), std::string::npos) << lint.output;
    }
}

}  // namespace
}  // namespace packaging
