/*
 * Runs a dbus-daemon on a socket in the given directory, from construction until destruction.
 */
#include "SessionBus.h"

#include <unistd.h>

#include <stdexcept>

#include "harness/Wait.h"

namespace e2e {

SessionBus::SessionBus(const std::string& runtimeDir) {
    const std::string socket = runtimeDir + "/bus";
    address_ = "unix:path=" + socket;
    ChildProcess::Options o;
    o.program = DBUS_DAEMON_PROGRAM;
    // With --nofork the daemon stays the direct child that Poll and Stop act on.
    o.args = {"--session", "--nofork", "--nopidfile", "--address=" + address_};
    daemon_ = std::make_unique<ChildProcess>(o);
    // An early exit ends the wait too, so the second Poll rejects a dead daemon even if its socket
    // file exists.
    if (!WaitUntil([&] { return access(socket.c_str(), F_OK) == 0 || daemon_->Poll(); },
                   kStartPatience) ||
        daemon_->Poll()) {
        throw std::runtime_error("the session bus did not start");
    }
}

SessionBus::~SessionBus() {
    if (!daemon_->Poll()) daemon_->Stop(std::chrono::seconds(5));
}

}  // namespace e2e
