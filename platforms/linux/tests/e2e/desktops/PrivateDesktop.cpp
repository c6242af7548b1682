// The desktop tests' entry. Each test program runs in a mount and network namespace of its own
// with a /tmp of its own: the compositors put their Xwayland on display :0 whatever else runs
// on the machine, and X display numbers are claimed by files in /tmp and by sockets of the
// network namespace (the abstract ones).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <iostream>
#include <optional>
#include <string>

namespace {

// The folder right under /tmp that holds this program (a tree built under /tmp), if any.
std::optional<std::string> OwnFolderUnderTmp() {
    char exe[PATH_MAX] = {};
    const ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
    const std::string path(exe, n > 0 ? static_cast<std::size_t>(n) : 0);
    if (path.rfind("/tmp/", 0) != 0) return std::nullopt;
    return path.substr(0, path.find('/', 5));
}

bool EnterPrivateDesktop() {
    if (unshare(CLONE_NEWNS | CLONE_NEWNET) != 0) {
        std::cerr << "cannot enter namespaces of its own: " << std::strerror(errno) << '\n';
        return false;
    }
    // A tree built under /tmp stays where it is: KWin trusts a client only where the file its
    // process runs can be read at its path.
    const auto own = OwnFolderUnderTmp();
    const int outer = open("/tmp", O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (outer < 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        mount("tmpfs", "/tmp", "tmpfs", MS_NOSUID | MS_NODEV, "mode=1777") != 0) {
        std::cerr << "cannot mount a /tmp of its own: " << std::strerror(errno) << '\n';
        return false;
    }
    if (own) {
        const std::string from = "/proc/self/fd/" + std::to_string(outer) + own->substr(4);
        if (mkdir(own->c_str(), 0755) != 0 ||
            mount(from.c_str(), own->c_str(), nullptr, MS_BIND | MS_REC, nullptr) != 0) {
            std::cerr << "cannot keep " << *own << ": " << std::strerror(errno) << '\n';
            return false;
        }
    }
    close(outer);
    mkdir("/tmp/.X11-unix", 01777);
    chmod("/tmp/.X11-unix", 01777);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    if (!EnterPrivateDesktop()) return 1;
    return RUN_ALL_TESTS();
}
