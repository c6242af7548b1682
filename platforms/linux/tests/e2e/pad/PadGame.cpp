#include "PadGame.h"

#include <iostream>
#include <stdexcept>

#include "harness/ChildProcess.h"
#include "harness/FailureCapture.h"
#include "harness/GameScreen.h"
#include "harness/GameSession.h"
#include "harness/Scaled.h"
#include "harness/WestonSession.h"

namespace e2e {
namespace {

bool IsStartScreen(const Capture& c) {
    const auto box = screen::FindMessageBox(c);
    return box && screen::OccupiedCells(c, box).empty();
}

// The repeat the X server gives its keyboard in these tests: slow enough to count every move.
constexpr int kX11RepeatDelayMs = 600;
constexpr int kX11RepeatIntervalMs = 200;

class X11PadGame final : public PadGame {
  public:
    X11PadGame(const GameProcess::Environment& env, const std::vector<std::string>& launcher)
        : session_(env, launcher) {
        session_.X().SetRepeatRate(kX11RepeatDelayMs, kX11RepeatIntervalMs);
    }

    std::optional<Capture> Shown() override {
        auto c = session_.X().GrabIfReadable(session_.Window());
        if (!c || !screen::BoardIsPainted(*c)) return std::nullopt;
        return c;
    }
    // The server has sent the game its focus change by the time its answer to the request comes.
    void TakeFocus() override { session_.X().FocusNothing(); }
    void ReturnFocus() override { session_.X().Focus(session_.Window()); }
    void PressKey(Key key) override { session_.Press(key); }
    int RepeatDelayMs() const override { return kX11RepeatDelayMs; }
    int RepeatIntervalMs() const override { return kX11RepeatIntervalMs; }
    void Report() override { SaveWindowIfFailed(session_); }

  private:
    GameSession session_;
};

GameProcess::Environment Merged(GameProcess::Environment env,
                                const GameProcess::Environment& more) {
    for (const auto& [name, value] : more) env[name] = value;
    return env;
}

// Another program's window on the compositor, while this lives.
struct OtherWindow {
    explicit OtherWindow(const WestonSession& weston) : process(weston.StartOtherWindow()) {}
    ChildProcess process;
};

class WaylandPadGame final : public PadGame {
  public:
    WaylandPadGame(const GameProcess::Environment& env, const std::vector<std::string>& launcher)
        : game_(Merged(weston_.GameEnvironment(), env), launcher) {}

    std::optional<Capture> Shown() override {
        auto found = FindGameOnOutput(weston_.Grab(), 1);
        if (!found || !screen::BoardIsPainted(found->enlarged)) return std::nullopt;
        return std::move(found->enlarged);
    }

    // weston gives the keyboard to a window as it maps, and tells the game it lost it before
    // it shows the new window.
    void TakeFocus() override {
        const Capture before = weston_.Grab();
        other_ = std::make_unique<OtherWindow>(weston_);
        if (!WaitUntil([&] { return weston_.Grab().pixels != before.pixels; })) {
            throw std::runtime_error("the other window never showed");
        }
    }

    // As the other window ends, weston gives the keyboard back to the game, in its own time: F1
    // typed on the output shows the help once the game has it, and F1 again hides it.
    void ReturnFocus() override {
        other_.reset();
        const auto help = [](const Capture& c) {
            const auto box = screen::FindMessageBox(c);
            return box && box->height > 200;
        };
        bool shown = false;
        for (int tries = 0; tries < 5 && !shown; ++tries) {
            PressKey(Key::F1);
            shown = WaitFor(help).has_value();
        }
        if (!shown) throw std::runtime_error("the game never had the keyboard back");
        PressKey(Key::F1);
        if (!WaitFor([&](const Capture& c) { return !help(c); })) {
            throw std::runtime_error("F1 did not hide the help");
        }
    }
    void PressKey(Key key) override { weston_.X().Press(key); }
    int RepeatDelayMs() const override { return WestonSession::kRepeatDelayMs; }
    int RepeatIntervalMs() const override { return WestonSession::kRepeatIntervalMs; }
    void Report() override {
        if (!testing::Test::HasFailure()) return;
        const std::string path = FailurePictureName();
        if (weston_.Grab().SavePng(path)) std::cerr << "the compositor's output: " << path << '\n';
        std::cerr << "the game's stderr: " << game_.Stderr() << '\n';
    }

  private:
    WestonSession weston_;
    GameProcess game_;
    std::unique_ptr<OtherWindow> other_;
};

}  // namespace

std::unique_ptr<PadGame> PadGame::Start(Server server, const GameProcess::Environment& env,
                                        const std::vector<std::string>& launcher) {
    std::unique_ptr<PadGame> game;
    if (server == Server::X11) {
        game = std::make_unique<X11PadGame>(env, launcher);
    } else {
        game = std::make_unique<WaylandPadGame>(env, launcher);
    }
    if (!game->WaitFor(IsStartScreen, kStartPatience)) {
        throw std::runtime_error("the game never showed its start screen");
    }
    return game;
}

}  // namespace e2e
