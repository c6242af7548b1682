#pragma once
#include <chrono>
#include <optional>
#include <thread>

#include "harness/Capture.h"
#include "harness/GameProcess.h"
#include "harness/Wait.h"
#include "harness/XClient.h"
#include "harness/XvfbSession.h"

namespace e2e {

// The game running on a private X server, ready to be played and looked at: its window is
// mapped, moved to the top left corner of the screen (the 1024 x 768 screen does not hold it
// at the place the game asks for, and only what lies on the screen can be read back), has
// the keyboard focus, and shows a painted board.
class GameSession {
  public:
    GameSession();
    // The game with these changes to its environment beside the display's, started by
    // `launcher` (see GameProcess).
    explicit GameSession(const GameProcess::Environment& env,
                         const std::vector<std::string>& launcher = {});

    std::string DisplayName() const { return xvfb_.DisplayName(); }
    XClient& X() { return x_; }
    WindowId Window() const { return window_; }
    GameProcess& Game() { return game_; }

    Capture Grab() { return x_.Grab(window_); }
    void Press(Key key) { x_.Press(key); }

    // The first picture that satisfies `condition`, polled until `timeout`. A picture counts
    // only when the next capture shows it unchanged, so a frame caught while the game is still
    // presenting it is never taken for what the game shows. While the window cannot be read
    // (it is being resized or moved into place) there is no picture yet.
    template <class Condition>
    std::optional<Capture> WaitForPicture(Condition condition,
                                          std::chrono::milliseconds timeout = kPatience) {
        const auto found = WaitFor([this] { return x_.GrabIfReadable(window_); },
                                   [&](const std::optional<Capture>& c) {
                                       if (!c || !condition(*c)) return false;
                                       std::this_thread::sleep_for(kPollInterval);
                                       const auto again = x_.GrabIfReadable(window_);
                                       return again && again->pixels == c->pixels;
                                   },
                                   timeout);
        if (!found) return std::nullopt;
        return *found;
    }

  private:
    XvfbSession xvfb_;
    GameProcess game_;
    XClient x_;
    WindowId window_ = 0;
};

// Waits for the window titled "Form1" of `game`; throws with what the game printed if it does
// not appear.
WindowId WaitForGameWindow(XClient& x, GameProcess& game);

}  // namespace e2e
