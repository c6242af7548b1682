#pragma once
#include <chrono>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "harness/ChildProcess.h"

namespace e2e {

// The real blockfall program, started with DISPLAY set to `display` (or unset for nullopt)
// and nothing else of the environment's display settings: it never sees the DISPLAY of the
// environment that runs the tests. SDL is pinned to `videoDriver` (left to choose for
// nullopt). Its stdout and stderr are kept for the test to read.
class GameProcess {
  public:
    explicit GameProcess(const std::optional<std::string>& display,
                         const std::optional<std::string>& videoDriver = "x11");
    // The program with these changes to the test's environment (a value sets the variable,
    // nullopt removes it), and no other; started by `launcher` where it names a program (its
    // first word) with arguments, the game's path last.
    using Environment = std::map<std::string, std::optional<std::string>>;
    explicit GameProcess(const Environment& env, const std::vector<std::string>& launcher = {});
    // `env` with DISPLAY set to `display` and nothing else of the display settings, SDL pinned
    // to `videoDriver`: what the first constructor runs the game with.
    static Environment X11Only(const std::optional<std::string>& display,
                               const std::optional<std::string>& videoDriver = "x11",
                               Environment env = {});
    ~GameProcess();
    GameProcess(const GameProcess&) = delete;
    GameProcess& operator=(const GameProcess&) = delete;

    int Pid() const { return process_->Pid(); }
    std::optional<ExitStatus> Poll() { return process_->Poll(); }
    std::optional<ExitStatus> WaitForExit(std::chrono::milliseconds timeout) {
        return process_->WaitFor(timeout);
    }
    void Signal(int sig) { process_->Signal(sig); }
    std::string Stdout() const { return stdout_.Read(); }
    std::string Stderr() const { return stderr_.Read(); }

  private:
    TempFile stdout_;
    TempFile stderr_;
    std::unique_ptr<ChildProcess> process_;
};

}  // namespace e2e
