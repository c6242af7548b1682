#pragma once
#include <sys/types.h>

#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "harness/TempPaths.h"

namespace e2e {

// How a child process ended.
struct ExitStatus {
    bool exited = false;  // true: ended by exit() with `code`; false: killed by `signal`
    int code = 0;
    int signal = 0;

    bool ExitedWith(int c) const { return exited && code == c; }
    std::string Describe() const;
};

// A program started with fork and exec. The destructor kills it (SIGKILL) if it still runs
// and reaps it, and the child is killed as well when this process dies first, so no test leaves
// a process behind, whatever way it ends.
class ChildProcess {
  public:
    struct Options {
        std::string program;  // absolute path
        std::vector<std::string> args;
        // Changes to the inherited environment: a value sets the variable, nullopt removes it.
        std::map<std::string, std::optional<std::string>> env;
        // Where the child's output goes; an empty path leaves it this process's own.
        std::string stdoutPath = "/dev/null";
        std::string stderrPath = "/dev/null";
        // When not -1, this descriptor is passed to the child as descriptor 3.
        int passFd = -1;
    };

    explicit ChildProcess(const Options& options);
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    pid_t Pid() const { return pid_; }
    // Reaps the child if it has ended; the status once it has.
    std::optional<ExitStatus> Poll();
    // Waits at most `timeout` for the child to end.
    std::optional<ExitStatus> WaitFor(std::chrono::milliseconds timeout);
    void Signal(int sig);
    // Asks the child to end with SIGTERM, and kills it if it has not ended within `grace`.
    ExitStatus Stop(std::chrono::milliseconds grace);

  private:
    pid_t pid_ = -1;
    std::optional<ExitStatus> status_;
};

}  // namespace e2e
