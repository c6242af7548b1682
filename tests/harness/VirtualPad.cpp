/*
 * Runs the pad's server as a child process and steers it through a control file in the pad's
 * folder. The constructor hands the server the read end of a pipe and waits until the control file
 * shows. After that the input calls become text lines written by Send, and the state queries read
 * the same file through Status. Stop closes the pipe's write end, then clears away process, mount
 * and folder in that order.
 */
#include "harness/VirtualPad.h"

#include <fcntl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace e2e {
namespace {

#ifdef BLOCKFALL_VPAD_PROGRAM
constexpr const char* kVpadProgram = BLOCKFALL_VPAD_PROGRAM;
#else
constexpr const char* kVpadProgram = "";
#endif

// Under /dev/shm where there is one: libudev takes a node's path only under /dev/.
std::string PadFolderParent() {
    struct stat st {};
    const bool shm =
        stat("/dev/shm", &st) == 0 && S_ISDIR(st.st_mode) && access("/dev/shm", W_OK) == 0;
    return shm ? "/dev/shm" : TempFolderParent();
}

}  // namespace

bool IsMountPoint(const std::string& folder) {
    std::ifstream mounts("/proc/self/mounts");
    std::string device, point, rest;
    // The kernel writes a space in a path as \040, so a folder whose path holds one does not
    // match.
    while (mounts >> device >> point && std::getline(mounts, rest)) {
        if (point == folder) return true;
    }
    return false;
}

std::optional<std::string> VirtualPad::Unavailable() {
    if (!*kVpadProgram) {
        return "the virtual pad (tools/vpad) was not built: libfuse3 was missing "
               "(scripts/install-deps.sh test installs it)";
    }
    const int fd = open("/dev/fuse", O_RDWR | O_CLOEXEC);
    if (fd < 0) return "/dev/fuse cannot be opened: " + std::string(std::strerror(errno));
    close(fd);
    return std::nullopt;
}

VirtualPad::VirtualPad() : folder_(NewTempFolder("vpad", PadFolderParent())), log_("vpad-log") {
    int pipeFds[2];
    // Close-on-exec keeps the write end out of the server, which would otherwise hold its own pipe
    // open and not see it close.
    if (pipe2(pipeFds, O_CLOEXEC) != 0) {
        // The destructor does not run when a constructor throws, so the folder must go here.
        rmdir(folder_.c_str());
        throw std::runtime_error("cannot make the virtual pad's pipe");
    }
    watchFd_ = pipeFds[1];
    try {
        ChildProcess::Options options;
        options.program = kVpadProgram;
        options.args = {folder_, "--watch-fd", "3", "--udev", "--rmdir"};
        options.stderrPath = log_.Path();
        options.passFd = pipeFds[0];
        server_ = std::make_unique<ChildProcess>(options);
    } catch (...) {
        close(pipeFds[0]);
        Stop();
        throw;
    }
    close(pipeFds[0]);
    struct stat st {};
    const std::string control = folder_ + "/control";
    // The wait also ends when the server exits, so a failed start is reported at once and not
    // after the full kStartPatience.
    const bool served =
        WaitUntil([&] { return stat(control.c_str(), &st) == 0 || server_->Poll().has_value(); },
                  kStartPatience);
    if (!served || server_->Poll()) {
        const std::string why = log_.Read();
        Stop();
        throw std::runtime_error("the virtual pad did not start: " + why);
    }
}

VirtualPad::~VirtualPad() {
    Stop();
}

// Also clears up after a failed start, when server_ may still be null.
void VirtualPad::Stop() {
    // The pipe's end tells the server to unmount and end; a signal follows if it does not.
    if (watchFd_ >= 0) close(watchFd_);
    watchFd_ = -1;
    if (server_ && !server_->WaitFor(kPatience)) server_->Stop(kPatience);
    server_.reset();
    // A mount the server left behind must go before rmdir, which cannot remove a mount point.
    // MNT_DETACH works even while a program still holds the node open.
    if (IsMountPoint(folder_)) umount2(folder_.c_str(), MNT_DETACH);
    rmdir(folder_.c_str());
}

VirtualPad::Environment VirtualPad::SdlEnvironment() const {
    return {{"SDL_JOYSTICK_DEVICE", Device()}, {"SDL_JOYSTICK_HIDAPI", "0"}};
}

void VirtualPad::Send(std::string_view lines) {
    const std::string control = folder_ + "/control";
    const int fd = open(control.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd < 0) throw std::runtime_error("cannot open " + control + ": " + std::strerror(errno));
    const ssize_t n = write(fd, lines.data(), lines.size());
    // Saved first, as close may change errno.
    const int error = errno;
    close(fd);
    if (n != ssize_t(lines.size())) {
        throw std::runtime_error("the virtual pad refused '" + std::string(lines) +
                                 "': " + std::strerror(error) + "; " + log_.Read());
    }
}

void VirtualPad::Press(std::string_view button) {
    Send("press " + std::string(button) + "\n");
}

void VirtualPad::Release(std::string_view button) {
    Send("release " + std::string(button) + "\n");
}

void VirtualPad::Tap(std::string_view button) {
    Send("press " + std::string(button) + "\nrelease " + std::string(button) + "\n");
}

void VirtualPad::MoveAxis(std::string_view axis, int value) {
    Send("axis " + std::string(axis) + " " + std::to_string(value) + "\n");
}

void VirtualPad::SetDpad(int x, int y) {
    // Both axes are sent each time, so a direction held before is replaced: (-1, 0) writes "hat x
    // -1" and "hat y 0".
    Send("hat x " + std::to_string(x) + "\nhat y " + std::to_string(y) + "\n");
}

void VirtualPad::Unplug() {
    Send("unplug\n");
}

void VirtualPad::Plug() {
    Send("plug\n");
}

int VirtualPad::Status(std::string_view key) const {
    std::ifstream in(folder_ + "/control");
    std::string name;
    int value = 0;
    // Reads pairs of a name and a whole number. A value that is no number ends the loop, and a
    // file that cannot be opened yields no pairs; both end in the exception below.
    while (in >> name >> value) {
        if (name == key) return value;
    }
    throw std::runtime_error("the virtual pad's control file has no '" + std::string(key) + "'");
}

int VirtualPad::Readers() const {
    return Status("readers");
}

int VirtualPad::Queued() const {
    return Status("queued");
}

bool VirtualPad::WaitForReaders(int atLeast, std::chrono::milliseconds timeout) const {
    // An exception from Status passes through and ends the wait; it does not count as "not yet".
    return WaitUntil([&] { return Readers() >= atLeast; }, timeout);
}

}  // namespace e2e
