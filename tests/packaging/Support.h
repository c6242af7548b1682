#pragma once
// Helpers for the packaging tests: running commands, reading installed files.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>

#include "PngWriter.h"
#include "harness/TempPaths.h"

namespace packaging {

namespace fs = std::filesystem;

struct CommandResult {
    int exitCode = -1;   // -1 when the command did not exit normally
    std::string output;  // standard output and standard error together
};

// Runs a shell command line.
CommandResult RunCommand(const std::string& command);

// The argument quoted for the shell.
std::string Quoted(const std::string& arg);

// Whether `name` is an executable file in a folder of PATH.
bool OnPath(const std::string& name);

std::string ReadFile(const fs::path& path);

// A fresh folder, removed with everything in it on destruction.
using e2e::TempDir;

// The keys of the [Desktop Entry] group of a desktop file.
std::map<std::string, std::string> ReadDesktopEntry(const fs::path& path);

// The text of the first <tag>...</tag> element in `xml`, or nullopt.
std::optional<std::string> ElementText(const std::string& xml, const std::string& tag);

// The pixels of a PNG file as 8-bit RGBA, decoded by libpng, or nullopt when it cannot be read.
std::optional<RgbaPicture> ReadPng(const fs::path& path);

// Whether the image data of a PNG file is compressed: false when its deflate stream starts with
// a block stored as it is, or when the file has no image data.
bool PngDataIsCompressed(const fs::path& path);

// The project installed with `cmake --install` into a temporary prefix, once for each test
// program run. Tests fail at once when the install failed.
class InstalledTree : public ::testing::Test {
  protected:
    static void SetUpTestSuite();
    static void TearDownTestSuite();
    void SetUp() override;

    static fs::path Prefix();

  private:
    static TempDir* prefix_;
    static CommandResult install_;
};

}  // namespace packaging
