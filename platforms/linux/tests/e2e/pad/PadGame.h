#pragma once
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "harness/Capture.h"
#include "harness/GameProcess.h"
#include "harness/Wait.h"
#include "harness/XClient.h"

namespace e2e {

enum class Server { X11, Wayland };

// The real game on a private X server or under weston nested in one, read from its window, to
// be played through a virtual pad. The game has the keyboard focus from its start screen on.
class PadGame {
  public:
    virtual ~PadGame() = default;

    // Starts the game on `server` with `env` added to what that server's session gives it, by
    // `launcher` (GameProcess's); returns once its start screen shows.
    static std::unique_ptr<PadGame> Start(Server server, const GameProcess::Environment& env,
                                          const std::vector<std::string>& launcher = {});

    // The game's client area at its own size; nothing while it is not painted or not readable.
    virtual std::optional<Capture> Shown() = 0;
    // Another window takes the keyboard focus; the game has been told by the time this returns.
    virtual void TakeFocus() = 0;
    // The focus comes back to the game; it has been told by the time this returns.
    virtual void ReturnFocus() = 0;
    // Presses and releases a key of the keyboard, which reaches the game while it has the focus.
    virtual void PressKey(Key key) = 0;
    // The repeat delay and interval of the desktop's keyboard, which held directions follow.
    virtual int RepeatDelayMs() const = 0;
    virtual int RepeatIntervalMs() const = 0;
    // On failure: saves a picture of what the display shows, and tells how the game ended.
    virtual void Report() = 0;

    // The first picture that satisfies `condition` and that the next capture shows unchanged,
    // polled until `timeout`.
    template <class Condition>
    std::optional<Capture> WaitFor(Condition condition,
                                   std::chrono::milliseconds timeout = kPatience) {
        std::optional<Capture> found;
        WaitUntil(
            [&] {
                auto now = Shown();
                if (!now || !condition(*now)) return false;
                std::this_thread::sleep_for(kPollInterval);
                const auto again = Shown();
                if (!again || again->pixels != now->pixels) return false;
                found = std::move(now);
                return true;
            },
            timeout);
        return found;
    }
};

}  // namespace e2e
