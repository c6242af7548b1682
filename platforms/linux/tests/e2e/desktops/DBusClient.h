#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <vector>

struct DBusConnection;

namespace e2e {

// A client of a private D-Bus session bus (a compositor's), for the few calls the desktop tests
// make: methods of string arguments, and the screenshot calls that take a pipe. Each call waits
// for its reply; a call the service refuses throws std::runtime_error with its error.
class DBusClient {
  public:
    explicit DBusClient(const std::string& address);
    ~DBusClient();
    DBusClient(const DBusClient&) = delete;
    DBusClient& operator=(const DBusClient&) = delete;

    struct Method {
        std::string service;
        std::string path;
        std::string interface;
        std::string name;
    };

    // Calls `method` with string arguments; returns the reply's first value as text (a string,
    // an integer, a boolean as 0 or 1), or "" where it has none.
    std::string Call(const Method& method, const std::vector<std::string>& args = {});
    // Calls `method` with a dictionary of boolean options and the descriptor `fd`; returns the
    // reply's dictionary entries of unsigned integers.
    std::map<std::string, std::uint32_t> CallWithFd(const Method& method,
                                                    const std::map<std::string, bool>& options,
                                                    int fd);
    // Whether a program on the bus owns `name`.
    bool HasOwner(const std::string& name);

  private:
    DBusConnection* connection_ = nullptr;
};

}  // namespace e2e
