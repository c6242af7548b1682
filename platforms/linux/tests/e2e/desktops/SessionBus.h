#pragma once
#include <memory>
#include <string>

#include "harness/ChildProcess.h"

namespace e2e {

// A D-Bus session bus of a test's own (dbus-daemon), its socket in `runtimeDir`, for a
// compositor and the clients that drive it. The constructor returns once it accepts connections.
class SessionBus {
  public:
    explicit SessionBus(const std::string& runtimeDir);
    ~SessionBus();
    SessionBus(const SessionBus&) = delete;
    SessionBus& operator=(const SessionBus&) = delete;

    const std::string& Address() const { return address_; }

  private:
    std::string address_;
    std::unique_ptr<ChildProcess> daemon_;
};

}  // namespace e2e
