#include "harness/PrivateInput.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <stdexcept>

#include "harness/ChildProcess.h"
#include "harness/TempPaths.h"
#include "harness/Wait.h"

namespace e2e {
namespace {

constexpr const char* kUnshare = "/usr/bin/unshare";

// Run by sh in the new namespace, with the real /dev's new place as $1, the game's input folder
// as $2 and the game's command after them. unshare makes the namespace's mounts private, so
// that nothing of this reaches the test's.
constexpr const char* kScript =
    "set -e\n"
    "mount --rbind /dev \"$1\"\n"
    "mount -t tmpfs -o mode=755 blockfall-dev /dev\n"
    "for entry in \"$1\"/*; do ln -s \"$entry\" /dev/; done\n"
    "mkdir /dev/input\n"
    "mount --bind \"$2\" /dev/input\n"
    "shift 2\n"
    "exec \"$@\"\n";

std::vector<std::string> UnshareCommand() {
    std::vector<std::string> command{kUnshare, "--mount"};
    // Without root, a user namespace of its own gives the mounts' rights.
    if (geteuid() != 0) command.push_back("--map-root-user");
    return command;
}

}  // namespace

std::optional<std::string> PrivateInput::Unavailable() {
    if (access(kUnshare, X_OK) != 0) return std::string(kUnshare) + " is missing";
    ChildProcess::Options o;
    o.program = kUnshare;
    o.args = UnshareCommand();
    o.args.erase(o.args.begin());
    o.args.insert(o.args.end(), {"/bin/sh", "-c", "mount -t tmpfs none /mnt"});
    ChildProcess probe(o);
    const auto status = probe.WaitFor(kPatience);
    if (!status || !status->ExitedWith(0)) {
        return "the game cannot be given a mount namespace of its own (unshare --mount, as root "
               "or in a user namespace, is refused here)";
    }
    return std::nullopt;
}

PrivateInput::PrivateInput() : input_(NewTempFolder("input")), realDev_(NewTempFolder("dev")) {}

PrivateInput::~PrivateInput() {
    std::error_code ignored;
    std::filesystem::remove_all(input_, ignored);
    rmdir(realDev_.c_str());
}

std::vector<std::string> PrivateInput::Launcher() const {
    std::vector<std::string> command = UnshareCommand();
    command.insert(command.end(), {"/bin/sh", "-c", kScript, "blockfall-dev", realDev_, input_});
    return command;
}

GameProcess::Environment PrivateInput::SdlEnvironment() {
    return {{"SDL_JOYSTICK_DISABLE_UDEV", "1"}, {"SDL_JOYSTICK_HIDAPI", "0"}};
}

void PrivateInput::Plug(const std::string& node, const std::string& name) {
    const std::string link = input_ + "/" + name;
    if (symlink(node.c_str(), link.c_str()) != 0) {
        throw std::runtime_error("cannot make " + link + ": " + std::strerror(errno));
    }
}

void PrivateInput::Unplug(const std::string& name) {
    const std::string link = input_ + "/" + name;
    if (unlink(link.c_str()) != 0) {
        throw std::runtime_error("cannot remove " + link + ": " + std::strerror(errno));
    }
}

}  // namespace e2e
