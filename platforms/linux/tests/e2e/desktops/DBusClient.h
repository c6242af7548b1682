#pragma once
#include <chrono>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <variant>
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

    // A dictionary of string values (a{sv}).
    using StringOptions = std::map<std::string, std::string>;
    using Arg = std::variant<std::string, std::uint32_t, bool, StringOptions>;

    // Calls `method`; returns the reply's first value as text (a string or object path, an
    // integer, a boolean as 0 or 1, the same inside a variant), or "" where it has none.
    std::string Call(const Method& method, const std::vector<Arg>& args = {});
    // Calls `method` with a dictionary of boolean options and the descriptor `fd`; returns the
    // reply's dictionary entries of unsigned integers.
    std::map<std::string, std::uint32_t> CallWithFd(const Method& method,
                                                    const std::map<std::string, bool>& options,
                                                    int fd);
    // Whether a program on the bus owns `name`.
    bool HasOwner(const std::string& name);
    // From now on keeps the signals `member` of `interface` sent from `path`, for WaitForSignal.
    void Subscribe(const std::string& path, const std::string& interface,
                   const std::string& member);
    // The first unsigned argument of the next such signal, within `timeout`.
    std::optional<std::uint32_t> WaitForSignal(const std::string& path,
                                               const std::string& interface,
                                               const std::string& member,
                                               std::chrono::milliseconds timeout);

  private:
    DBusConnection* connection_ = nullptr;
};

}  // namespace e2e
