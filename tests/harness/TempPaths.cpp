/*
 * Makes uniquely named files and folders for tests. Each name starts as a pattern that mkstemp or
 * mkdtemp fills in place, so it is known only after that call. TempFile and TempDir remove what
 * they made on destruction.
 */
#include "harness/TempPaths.h"

#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <system_error>

namespace e2e {
namespace {

// "<parent>/<stem>-XXXXXX", the pattern mkstemp and mkdtemp fill in.
std::string Pattern(const std::string& stem, const std::string& parent = TempFolderParent()) {
    return parent + "/" + stem + "-XXXXXX";
}

std::runtime_error SystemError(const std::string& what) {
    return std::runtime_error(what + ": " + std::strerror(errno));
}

}  // namespace

std::string TempFolderParent() {
    const char* dir = std::getenv("TMPDIR");
    // An empty TMPDIR counts as unset; otherwise Pattern would place everything directly under the
    // root folder.
    return dir && *dir ? dir : "/tmp";
}

TempFile::TempFile(const std::string& stem) {
    std::string pattern = Pattern(stem);
    const int fd = mkstemp(pattern.data());
    if (fd < 0) throw SystemError("cannot create a temporary file " + pattern);
    // Only the name is kept: the empty file stays on disk to hold it.
    close(fd);
    path_ = pattern;
}

TempFile::~TempFile() {
    unlink(path_.c_str());
}

std::string TempFile::Read() const {
    std::ifstream in(path_, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string NewTempFolder(const std::string& stem, const std::string& parent) {
    std::string pattern = Pattern(stem, parent);
    if (!mkdtemp(pattern.data())) throw SystemError("cannot create a temporary folder " + pattern);
    return pattern;
}

TempDir::TempDir(const std::string& stem) : path_(NewTempFolder(stem)) {}

TempDir::~TempDir() {
    std::error_code ignored;
    // The error_code overload reports a failed removal here instead of throwing out of the
    // destructor.
    std::filesystem::remove_all(path_, ignored);
}

}  // namespace e2e
