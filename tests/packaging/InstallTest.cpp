// `cmake --install` into a temporary prefix: every file in its place, and the desktop entry, the
// AppStream metadata and the icons agreeing with each other and with the program.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "IconRaster.h"
#include "Support.h"
#include "ui/Icon.h"

namespace packaging {
namespace {

const char* const kDesktopFile = "share/applications/blockfall.desktop";
const char* const kMetainfoFile = "share/metainfo/io.github.blockfall.blockfall.metainfo.xml";
const int kIconSizes[] = {32, 64, 128, 256};

// The icon's file in an icon theme's folder.
fs::path ThemeIconFile(int size) {
    const std::string dir = std::to_string(size) + "x" + std::to_string(size);
    return fs::path(dir) / "apps" / "blockfall.png";
}

fs::path IconFile(int size) {
    return fs::path("share/icons/hicolor") / ThemeIconFile(size);
}

std::vector<std::string> Split(const std::string& list, char separator) {
    std::vector<std::string> items;
    std::string item;
    for (char c : list) {
        if (c == separator) {
            if (!item.empty()) items.push_back(item);
            item.clear();
        } else {
            item += c;
        }
    }
    if (!item.empty()) items.push_back(item);
    return items;
}

using InstallTest = InstalledTree;

TEST_F(InstallTest, PutsEveryFileInItsPlace) {
    std::vector<fs::path> files = {"bin/blockfall",
                                   kDesktopFile,
                                   kMetainfoFile,
                                   "share/man/man6/blockfall.6.gz",
                                   "share/doc/blockfall/copyright",
                                   "share/doc/blockfall/changelog.gz"};
    for (int size : kIconSizes) files.push_back(IconFile(size));
    for (const auto& file : files) {
        EXPECT_TRUE(fs::is_regular_file(Prefix() / file)) << file << " is missing";
    }
    const auto perms = fs::status(Prefix() / "bin/blockfall").permissions();
    for (const auto bit : {fs::perms::owner_exec, fs::perms::group_exec, fs::perms::others_exec}) {
        EXPECT_NE(perms & bit, fs::perms::none) << "bin/blockfall is not executable by everyone";
    }
}

// The larger icons are the 32 x 32 picture with every pixel repeated, rendered from the program's
// own icon: comparing with a fresh rendering also catches icons left over from an older picture.
// The renderings stored for cross builds are held to the same picture.
TEST_F(InstallTest, IconsAreTheProgramIconAtEachSize) {
    const std::pair<const char*, fs::path> themes[] = {
        {"installed", Prefix() / "share/icons/hicolor"},
        {"stored for cross builds", fs::path(BLOCKFALL_SOURCE_DIR) / "data/icons"},
    };
    for (const auto& [what, theme] : themes) {
        for (int size : kIconSizes) {
            const fs::path file = theme / ThemeIconFile(size);
            SCOPED_TRACE(file);
            const auto png = ReadPng(file);
            ASSERT_TRUE(png) << "the " << what << " icon is no PNG file";
            EXPECT_EQ(png->width, size);
            EXPECT_EQ(png->height, size);
            EXPECT_TRUE(png->rgba == IconToRgba(BlockfallIcon(), size / 32).rgba)
                << "the " << what << " icon differs from the program's icon scaled " << size / 32
                << " times";
        }
    }
}

// A PNG writer that stores the pixels as they are makes icons of up to 256 KB and screenshots of
// a megabyte.
TEST_F(InstallTest, PngFilesAreCompressed) {
    std::vector<fs::path> files = {fs::path(BLOCKFALL_SOURCE_DIR) / "docs/screenshot.png"};
    for (int size : kIconSizes) files.push_back(Prefix() / IconFile(size));
    for (const auto& file : files) {
        EXPECT_TRUE(PngDataIsCompressed(file)) << file;
    }
}

// The package's machine-readable copyright file carries the licence of LICENSE word for word.
TEST_F(InstallTest, CopyrightFileCarriesTheLicence) {
    const std::string copyright = ReadFile(Prefix() / "share/doc/blockfall/copyright");
    EXPECT_EQ(copyright.rfind("Format: https://www.debian.org/doc/packaging-manuals/"
                              "copyright-format/1.0/\n",
                              0),
              0u)
        << copyright;
    std::istringstream licence(ReadFile(fs::path(BLOCKFALL_SOURCE_DIR) / "LICENSE"));
    std::string line;
    while (std::getline(licence, line)) {
        if (line.empty() || line.rfind("Copyright", 0) == 0 || line == "MIT License") continue;
        EXPECT_NE(copyright.find("\n " + line + "\n"), std::string::npos)
            << "the copyright file lacks the licence's line \"" << line << "\"";
    }
}

TEST_F(InstallTest, DesktopEntryStartsTheInstalledProgramWithItsIcon) {
    auto entry = ReadDesktopEntry(Prefix() / kDesktopFile);
    EXPECT_EQ(entry["Type"], "Application");
    EXPECT_EQ(entry["Name"], "blockfall");
    EXPECT_FALSE(entry["Comment"].empty());
    EXPECT_EQ(entry["Terminal"], "false");
    EXPECT_EQ(Split(entry["Categories"], ';'), (std::vector<std::string>{"Game", "BlocksGame"}));

    // Exec is a bare command name, found on PATH in the installed bin folder.
    const auto exec = Split(entry["Exec"], ' ');
    ASSERT_FALSE(exec.empty());
    EXPECT_TRUE(fs::is_regular_file(Prefix() / "bin" / exec[0])) << "Exec=" << entry["Exec"];

    // Icon is a theme name, installed at every size.
    for (int size : kIconSizes) {
        const fs::path icon = IconFile(size).replace_filename(entry["Icon"] + ".png");
        EXPECT_TRUE(fs::is_regular_file(Prefix() / icon))
            << "Icon=" << entry["Icon"] << ": no " << icon;
    }
    // The window class itself is checked against this in WindowClassTest.
    EXPECT_FALSE(entry["StartupWMClass"].empty());
}

TEST_F(InstallTest, MetainfoDescribesTheInstalledApplication) {
    const fs::path file = Prefix() / kMetainfoFile;
    const std::string xml = ReadFile(file);

    const auto id = ElementText(xml, "id");
    ASSERT_TRUE(id);
    EXPECT_EQ(file.filename().string(), *id + ".metainfo.xml");

    const auto launchable = ElementText(xml, "launchable");
    ASSERT_TRUE(launchable);
    EXPECT_EQ(fs::path(kDesktopFile).filename().string(), *launchable);

    const auto binary = ElementText(xml, "binary");
    ASSERT_TRUE(binary);
    EXPECT_TRUE(fs::is_regular_file(Prefix() / "bin" / *binary)) << "binary " << *binary;

    EXPECT_EQ(ElementText(xml, "project_license"), "MIT");
    EXPECT_NE(xml.find("<content_rating type=\"oars-1.1\""), std::string::npos);
    EXPECT_NE(xml.find("<release version=\"" BLOCKFALL_VERSION "\""), std::string::npos)
        << "the metainfo has no release entry for version " BLOCKFALL_VERSION;
}

TEST_F(InstallTest, DesktopEntryPassesDesktopFileValidate) {
    if (!OnPath("desktop-file-validate")) {
        GTEST_SKIP()
            << "desktop-file-validate is not installed (Debian package desktop-file-utils)";
    }
    const auto result =
        RunCommand("desktop-file-validate " + Quoted((Prefix() / kDesktopFile).string()));
    EXPECT_EQ(result.exitCode, 0) << result.output;
    // Warnings and hints do not change the exit code; a clean entry has none.
    EXPECT_EQ(result.output, "");
}

TEST_F(InstallTest, MetainfoPassesAppstreamValidation) {
    if (!OnPath("appstreamcli")) {
        GTEST_SKIP() << "appstreamcli is not installed (Debian package appstream)";
    }
    // --strict turns every issue above the pedantic ones into a failure.
    const auto result = RunCommand("appstreamcli validate --no-net --strict " +
                                   Quoted((Prefix() / kMetainfoFile).string()));
    EXPECT_EQ(result.exitCode, 0) << result.output;
}

}  // namespace
}  // namespace packaging
