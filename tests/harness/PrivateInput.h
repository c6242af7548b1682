#pragma once
#include <optional>
#include <string>
#include <vector>

#include "harness/GameProcess.h"

namespace e2e {

// A /dev/input of the test's own for the game, where devices come and go as the kernel makes and
// removes their nodes: the game runs in a mount namespace of its own (unshare), whose /dev is a
// fresh tmpfs leading to the real /dev entry by entry, with an input folder that is a folder of
// the test's. Plug makes a node there (a link to a virtual pad's event0), and the game's watch
// of /dev/input and SDL's own see it come, as on a machine without udev (SDL's way in
// containers: SdlEnvironment turns its udev off, for udev knows nothing of the test's node).
class PrivateInput {
  public:
    // Why the game cannot be given a namespace of its own here, or nullopt where it can. A test
    // that needs one skips with this reason.
    static std::optional<std::string> Unavailable();

    PrivateInput();
    ~PrivateInput();
    PrivateInput(const PrivateInput&) = delete;
    PrivateInput& operator=(const PrivateInput&) = delete;

    // The command that starts the game in its namespace (GameProcess's launcher).
    std::vector<std::string> Launcher() const;
    // What SDL needs to find devices by watching /dev/input: no udev, and no HIDAPI.
    static GameProcess::Environment SdlEnvironment();

    // Makes /dev/input/`name` of the game's namespace lead to `node`, or removes it.
    void Plug(const std::string& node, const std::string& name = "event0");
    void Unplug(const std::string& name = "event0");

  private:
    std::string input_;    // the game's /dev/input
    std::string realDev_;  // where the game's namespace keeps the real /dev
};

}  // namespace e2e
