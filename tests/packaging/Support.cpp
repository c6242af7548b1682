/*
 * Gives the packaging tests a way to run commands, readers for installed files, and a fixture that
 * installs the project. ReadDesktopEntry and PngDataIsCompressed load their file through ReadFile,
 * which throws when it cannot be opened, while ReadPng hands the path to libpng and answers
 * nullopt on failure. The fixture installs once in SetUpTestSuite and keeps the folder and the
 * command's result in statics that its tests share. Prefix dereferences the folder pointer, so it
 * may be called only between suite set-up and tear-down.
 */
#include "Support.h"

#include <png.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace packaging {

CommandResult RunCommand(const std::string& command) {
    CommandResult result;
    // popen hands back standard output alone, so the redirection sends standard error down the
    // same pipe.
    FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    if (!pipe) throw std::runtime_error("cannot run: " + command);
    std::array<char, 4096> buffer;
    std::size_t n;
    while ((n = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0) {
        result.output.append(buffer.data(), n);
    }
    const int status = pclose(pipe);
    // exitCode keeps its initial -1 when pclose fails or the shell was ended by a signal.
    if (status != -1 && WIFEXITED(status)) result.exitCode = WEXITSTATUS(status);
    return result;
}

std::string Quoted(const std::string& arg) {
    std::string q = "'";
    for (char c : arg) {
        if (c == '\'') {
            // Nothing can be escaped inside single quotes, so the quoting is closed, an escaped
            // quote added and the quoting reopened: it's becomes 'it'\''s'.
            q += "'\\''";
        } else {
            q += c;
        }
    }
    return q + "'";
}

bool OnPath(const std::string& name) {
    const char* path = std::getenv("PATH");
    std::istringstream dirs(path ? path : "");
    std::string dir;
    while (std::getline(dirs, dir, ':')) {
        if (dir.empty()) continue;
        const fs::path candidate = fs::path(dir) / name;
        // access also grants X_OK on folders that can be searched, hence the second test for a
        // regular file.
        if (access(candidate.c_str(), X_OK) == 0 && fs::is_regular_file(candidate)) return true;
    }
    return false;
}

std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + path.string());
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::map<std::string, std::string> ReadDesktopEntry(const fs::path& path) {
    std::map<std::string, std::string> keys;
    std::istringstream lines(ReadFile(path));
    std::string line;
    bool inEntry = false;
    while (std::getline(lines, line)) {
        if (line.empty() || line[0] == '#') continue;
        if (line[0] == '[') {
            // Any other group header switches reading off, so a Name key in a later group cannot
            // replace the entry's own.
            inEntry = line == "[Desktop Entry]";
            continue;
        }
        const auto eq = line.find('=');
        if (inEntry && eq != std::string::npos) keys[line.substr(0, eq)] = line.substr(eq + 1);
    }
    return keys;
}

std::optional<std::string> ElementText(const std::string& xml, const std::string& tag) {
    // Also matches an opening tag with attributes, such as <launchable type="desktop-id">.
    for (std::size_t at = xml.find("<" + tag); at != std::string::npos;
         at = xml.find("<" + tag, at + 1)) {
        const std::size_t nameEnd = at + 1 + tag.size();
        // The name must end here, so a search for "name" passes over <names> and goes on to the
        // next match.
        if (nameEnd >= xml.size() || (xml[nameEnd] != '>' && xml[nameEnd] != ' ')) continue;
        const std::size_t open = xml.find('>', nameEnd);
        const std::size_t close = xml.find("</" + tag + ">", open);
        if (open == std::string::npos || close == std::string::npos) return std::nullopt;
        return xml.substr(open + 1, close - open - 1);
    }
    return std::nullopt;
}

std::optional<RgbaPicture> ReadPng(const fs::path& path) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return std::nullopt;
    image.format = PNG_FORMAT_RGBA;
    RgbaPicture picture;
    picture.width = static_cast<int>(image.width);
    picture.height = static_cast<int>(image.height);
    // PNG_IMAGE_SIZE depends on the format, so the format must be set first; at four bytes a
    // pixel, 32 x 16 pixels take 2048 bytes.
    picture.rgba.resize(PNG_IMAGE_SIZE(image));
    const bool read = png_image_finish_read(&image, nullptr, picture.rgba.data(), 0, nullptr) != 0;
    png_image_free(&image);
    if (!read) return std::nullopt;
    return picture;
}

bool PngDataIsCompressed(const fs::path& path) {
    const std::string data = ReadFile(path);
    const auto u32 = [&](std::size_t at) {
        std::uint32_t v = 0;
        for (std::size_t i = 0; i < 4; ++i) v = (v << 8) | static_cast<unsigned char>(data[at + i]);
        return v;
    };
    // Chunks after the 8-byte signature: length, type, body, CRC. The zlib stream in the first
    // IDAT body starts with two header bytes; the deflate block after them carries its type in
    // bits 1 and 2 of its first byte, 0 being a stored block.
    for (std::size_t at = 8; at + 12 <= data.size(); at += 12 + u32(at)) {
        if (data.compare(at + 4, 4, "IDAT") != 0) continue;
        if (u32(at) < 3 || at + 11 > data.size()) return false;
        const unsigned blockType = (static_cast<unsigned char>(data[at + 10]) >> 1) & 3;
        return blockType != 0;
    }
    return false;
}

TempDir* InstalledTree::prefix_ = nullptr;
CommandResult InstalledTree::install_;

void InstalledTree::SetUpTestSuite() {
    prefix_ = new TempDir("blockfall-packaging");
    install_ =
        RunCommand(Quoted(BLOCKFALL_CMAKE_COMMAND) + " --install " + Quoted(BLOCKFALL_BUILD_DIR) +
                   " --prefix " + Quoted(prefix_->Path().string()));
}

void InstalledTree::TearDownTestSuite() {
    delete prefix_;
    prefix_ = nullptr;
}

void InstalledTree::SetUp() {
    // A fatal failure in SetUp makes GoogleTest skip the test body, so no test looks into a broken
    // install.
    ASSERT_EQ(install_.exitCode, 0) << "cmake --install failed:\n" << install_.output;
}

fs::path InstalledTree::Prefix() {
    return prefix_->Path();
}

}  // namespace packaging
