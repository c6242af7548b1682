#pragma once
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "harness/Capture.h"
#include "harness/ChildProcess.h"
#include "harness/Wait.h"
#include "harness/XClient.h"
#include "harness/XvfbSession.h"

namespace wine {

// The value of an environment variable the run must set; throws when it is missing.
std::string RequiredEnvironment(const char* name);

// Why these tests cannot run here, or nothing: they need the Windows program of another build
// tree and a Wine prefix, which scripts/wine-tests.sh names in the environment. A plain `ctest`
// in the Linux tree has neither, and skips them with this reason.
std::optional<std::string> WhyNotRunnable();

// How long Wine may take to start the program; its first start in a prefix is slow.
constexpr std::chrono::milliseconds kStartPatience{60000};

// A Wine prefix of a test's own, made on the display `display` with `env` in the environment of
// its first processes (the wineserver and wineboot), which Wine's devices see for the whole
// prefix: SDL_JOYSTICK_DEVICE names the controller its input devices read. Its wineserver is
// stopped and its folder removed with this object.
class OwnPrefix {
  public:
    OwnPrefix(const std::string& display, const std::map<std::string, std::string>& env);
    ~OwnPrefix();
    OwnPrefix(const OwnPrefix&) = delete;
    OwnPrefix& operator=(const OwnPrefix&) = delete;
    const std::string& Path() const { return path_; }

  private:
    std::string path_;
};

// blockfall.exe under Wine on a private X server, with its window found, moved to the screen's
// corner and focused. The program is BLOCKFALL_WINDOWS_EXE and Wine's prefix is the WINEPREFIX
// of the environment, one for the whole test run (scripts/wine-tests.sh sets both), or one the
// test makes on the game's display with `makePrefix`, which returns its path.
class WineGame {
  public:
    using MakePrefix = std::function<std::string(const std::string& display)>;
    explicit WineGame(const MakePrefix& makePrefix = nullptr);
    ~WineGame();
    WineGame(const WineGame&) = delete;
    WineGame& operator=(const WineGame&) = delete;

    e2e::XClient& X() { return *x_; }
    e2e::WindowId Window() const { return window_; }
    e2e::ChildProcess& Process() { return *process_; }
    std::string Output() const { return output_.Read(); }
    e2e::Capture Grab() { return x_->Grab(window_); }
    // Once a test has failed: saves what the window shows (FailurePictureName) and prints Wine's
    // output.
    void ReportFailure();
    // Gives the window the focus again first: in a fresh prefix Wine starts windows of its own
    // (the desktop's, the services') that may take it.
    void Press(e2e::Key key) {
        x_->Focus(window_);
        x_->Press(key);
    }

    // The first picture that satisfies `condition` and stays the same in the next capture.
    template <class Condition>
    std::optional<e2e::Capture> WaitForPicture(Condition condition,
                                               std::chrono::milliseconds timeout = e2e::kPatience) {
        return e2e::WaitFor([this] { return Grab(); },
                            [&](const e2e::Capture& c) {
                                if (!condition(c)) return false;
                                std::this_thread::sleep_for(e2e::kPollInterval);
                                return Grab().pixels == c.pixels;
                            },
                            timeout);
    }

  private:
    e2e::XvfbSession xvfb_;
    e2e::TempFile output_{"blockfall-wine"};
    std::unique_ptr<e2e::ChildProcess> process_;
    std::unique_ptr<e2e::XClient> x_;
    e2e::WindowId window_ = 0;
};

}  // namespace wine
