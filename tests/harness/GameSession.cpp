#include "harness/GameSession.h"

#include <algorithm>
#include <stdexcept>

#include "harness/GameScreen.h"

namespace e2e {

WindowId WaitForGameWindow(XClient& x, GameProcess& game) {
    if (auto w = x.WaitForMappedWindow("Form1", kStartPatience)) return *w;
    std::string why = "the window \"Form1\" did not appear";
    if (auto status = game.Poll()) why += "; the game " + status->Describe();
    throw std::runtime_error(why + "; its stderr: " + game.Stderr());
}

GameSession::GameSession() : GameSession(GameProcess::Environment{}) {}

GameSession::GameSession(const GameProcess::Environment& env,
                         const std::vector<std::string>& launcher)
    : game_(GameProcess::X11Only(xvfb_.DisplayName(), "x11", env), launcher),
      x_(xvfb_.DisplayName()) {
    // SDL may replace the game's first window by a new one as the game first paints (it
    // re-creates a window to back its surface with OpenGL); the window to use is the one that
    // shows the board.
    const auto deadline = std::chrono::steady_clock::now() + kStartPatience;
    for (;;) {
        window_ = WaitForGameWindow(x_, game_);
        try {
            x_.Move(window_, 0, 0);
            x_.Focus(window_);
            // Moving exposes the part that lay off the screen; the game paints it again.
            const auto left = [&] {
                return std::max(std::chrono::duration_cast<std::chrono::milliseconds>(
                                    deadline - std::chrono::steady_clock::now()),
                                kPollInterval);
            };
            if (WaitForPicture(screen::BoardIsPainted, left())) {
                // SDL puts the window back where it placed it as the game sets its smallest
                // size, before the game first paints: a move made in between is undone, and at
                // its own place the window lies where windows a test opens later cover it. Once
                // the game has painted, the window stays where it is put.
                const Point2 at = x_.Position(window_);
                if (at.x == 0 && at.y == 0) return;
                x_.Move(window_, 0, 0);
                if (WaitForPicture(screen::BoardIsPainted, left())) return;
            }
        } catch (const XError&) {
            // The window went away while being prepared: find its successor.
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            throw std::runtime_error("the game did not paint its window");
        }
    }
}

}  // namespace e2e
