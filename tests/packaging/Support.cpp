#include "Support.h"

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
    FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    if (!pipe) throw std::runtime_error("cannot run: " + command);
    std::array<char, 4096> buffer;
    std::size_t n;
    while ((n = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0) {
        result.output.append(buffer.data(), n);
    }
    const int status = pclose(pipe);
    if (status != -1 && WIFEXITED(status)) result.exitCode = WEXITSTATUS(status);
    return result;
}

std::string Quoted(const std::string& arg) {
    std::string q = "'";
    for (char c : arg) {
        if (c == '\'') {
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

TempDir::TempDir() {
    std::string pattern = (fs::temp_directory_path() / "blockfall-packaging-XXXXXX").string();
    if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot create a temporary folder");
    path_ = pattern;
}

TempDir::~TempDir() {
    std::error_code ec;
    fs::remove_all(path_, ec);
}

std::map<std::string, std::string> ReadDesktopEntry(const fs::path& path) {
    std::map<std::string, std::string> keys;
    std::istringstream lines(ReadFile(path));
    std::string line;
    bool inEntry = false;
    while (std::getline(lines, line)) {
        if (line.empty() || line[0] == '#') continue;
        if (line[0] == '[') {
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
        if (nameEnd >= xml.size() || (xml[nameEnd] != '>' && xml[nameEnd] != ' ')) continue;
        const std::size_t open = xml.find('>', nameEnd);
        const std::size_t close = xml.find("</" + tag + ">", open);
        if (open == std::string::npos || close == std::string::npos) return std::nullopt;
        return xml.substr(open + 1, close - open - 1);
    }
    return std::nullopt;
}

std::optional<PngSize> ReadPngSize(const fs::path& path) {
    const std::string data = ReadFile(path);
    static const std::string signature("\x89PNG\r\n\x1a\n", 8);
    if (data.size() < 24 || data.compare(0, 8, signature) != 0 ||
        data.compare(12, 4, "IHDR") != 0) {
        return std::nullopt;
    }
    const auto u32 = [&](std::size_t at) {
        std::uint32_t v = 0;
        for (std::size_t i = 0; i < 4; ++i) v = (v << 8) | static_cast<unsigned char>(data[at + i]);
        return v;
    };
    return PngSize{u32(16), u32(20)};
}

TempDir* InstalledTree::prefix_ = nullptr;
CommandResult InstalledTree::install_;

void InstalledTree::SetUpTestSuite() {
    prefix_ = new TempDir;
    install_ =
        RunCommand(Quoted(BLOCKFALL_CMAKE_COMMAND) + " --install " + Quoted(BLOCKFALL_BUILD_DIR) +
                   " --prefix " + Quoted(prefix_->path().string()));
}

void InstalledTree::TearDownTestSuite() {
    delete prefix_;
    prefix_ = nullptr;
}

void InstalledTree::SetUp() {
    ASSERT_EQ(install_.exitCode, 0) << "cmake --install failed:\n" << install_.output;
}

fs::path InstalledTree::Prefix() {
    return prefix_->path();
}

}  // namespace packaging
