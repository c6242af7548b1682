#pragma once
#include <filesystem>
#include <string>

namespace e2e {

// A file in the temporary folder that is removed again with this object.
class TempFile {
  public:
    explicit TempFile(const std::string& stem);
    ~TempFile();
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;

    const std::string& Path() const { return path_; }
    std::string Read() const;

  private:
    std::string path_;
};

// The folder temporary files and folders go in: $TMPDIR, else /tmp.
std::string TempFolderParent();

// A new empty folder "<parent>/<stem>-XXXXXX", readable by its owner alone (as a runtime
// directory must be). The caller removes it: a folder that something is mounted on must be
// unmounted first.
std::string NewTempFolder(const std::string& stem, const std::string& parent = TempFolderParent());

// A new folder from NewTempFolder, removed with everything in it on destruction.
class TempDir {
  public:
    explicit TempDir(const std::string& stem = "blockfall");
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& Path() const { return path_; }

  private:
    std::filesystem::path path_;
};

}  // namespace e2e
