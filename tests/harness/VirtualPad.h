#pragma once
#include <chrono>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "harness/ChildProcess.h"
#include "harness/Wait.h"

namespace e2e {

// The virtual game pad (tools/vpad), mounted in a temporary folder of its own: an evdev node of
// an Xbox 360 pad that a program under test reads through its platform's real controller path,
// driven from the test. The constructor returns once the pad is served; the destructor ends the
// server and leaves no mount behind, and should the test process die first, the server sees its
// pipe close, unmounts by itself and removes the folder (and if it is killed, FUSE's
// auto_unmount unmounts).
//
// Buttons are named by their place on the standard layout: south, east, west, north, tl, tr,
// select, start, mode, thumbl, thumbr; axes lx, ly, rx, ry (-32768..32767, y downwards), lt, rt
// (0..255). Each call is one write to the pad's control file, which ends one report.
class VirtualPad {
  public:
    using Environment = std::map<std::string, std::optional<std::string>>;

    // Why no pad can be served here (the tool was not built, or /dev/fuse cannot be opened),
    // or nullopt where it can. A test that needs a pad skips with this reason.
    static std::optional<std::string> Unavailable();

    VirtualPad();
    ~VirtualPad();
    VirtualPad(const VirtualPad&) = delete;
    VirtualPad& operator=(const VirtualPad&) = delete;

    const std::string& Folder() const { return folder_; }
    // The node, <folder>/event0; it is there while the pad is plugged in.
    std::string Device() const { return folder_ + "/event0"; }
    // What a program needs in its environment to find this pad through SDL's own Linux joystick
    // backend, and no other pad (HIDAPI would claim a real Xbox pad's id for itself).
    Environment SdlEnvironment() const;

    void Press(std::string_view button);
    void Release(std::string_view button);
    // A press and its release in one report, as short as a press can be.
    void Tap(std::string_view button);
    void MoveAxis(std::string_view axis, int value);
    // The d-pad: x -1 left, 1 right; y -1 up, 1 down; 0 centred.
    void SetDpad(int x, int y);
    // In a private udev (tools/vpad/PrivateUdev.h) the server also sends udev's message of each,
    // and of the pad's coming as it starts, by which SDL and WebKit find a pad plugged in while
    // they run; elsewhere SDL sees only the unplug.
    void Unplug();
    void Plug();
    // Writes control lines as they are (tools/vpad/Commands.h), in one write.
    void Send(std::string_view lines);

    // Files open on the plugged-in pad (a program that has opened it holds one).
    int Readers() const;
    // Events sent that the pad's readers have not read yet.
    int Queued() const;
    bool WaitForReaders(int atLeast, std::chrono::milliseconds timeout = kStartPatience) const;

    // The server's own messages (why it rejected a line, for one).
    std::string ServerLog() const { return log_.Read(); }

  private:
    // Ends the server and removes its mount and folder.
    void Stop();
    int Status(std::string_view key) const;

    std::string folder_;
    TempFile log_;
    int watchFd_ = -1;
    std::unique_ptr<ChildProcess> server_;
};

// True while a file system is mounted on `folder` (as /proc/self/mounts writes its path).
bool IsMountPoint(const std::string& folder);

}  // namespace e2e
