#pragma once
#include <memory>

#include "framework/Application.h"
#include "framework/Clock.h"
#include "framework/Random.h"
#include "platforms/headless/HeadlessBackend.h"

class TForm1;

// The game as the program starts it, without a display: on the headless backend (or a backend
// the caller makes) and a manual clock (or a clock the caller owns), the game's state fresh,
// the form created and shown. On destruction the application ends, the form with it, and the
// game's globals (its state, Form1 and the random source) are fresh again, so that one run
// leaves nothing to the next. The tests, benchmarks and tools that play the game headless all
// start it here.
class HeadlessGame {
  public:
    // How far the start goes: a bare application (the caller creates the form, as a benchmark
    // of the creation does), the form created, or the form created and shown.
    enum class Stage { Bare, Created, Shown };

    struct Options {
        Stage upTo = Stage::Shown;
        // The draws; none keeps the random source there is.
        std::unique_ptr<fw::RandomSource> random;
        // The window; none: a HeadlessBackend.
        std::unique_ptr<fw::Backend> backend;
        // The time; none: this game's own ManualClock.
        fw::Clock* clock = nullptr;
    };

    HeadlessGame();
    explicit HeadlessGame(Stage upTo);
    explicit HeadlessGame(Options options);
    ~HeadlessGame();
    HeadlessGame(const HeadlessGame&) = delete;
    HeadlessGame& operator=(const HeadlessGame&) = delete;

    fw::Application& App() { return *app_; }
    // The game's own manual clock (the one it runs on unless the options gave another).
    fw::ManualClock& Clock() { return clock_; }
    // The headless backend, or nullptr where the options gave a backend of their own.
    fw::HeadlessBackend* Headless() const { return headless_; }
    // Form1, once created.
    TForm1* Form() const;

  private:
    fw::ManualClock clock_;
    fw::HeadlessBackend* headless_ = nullptr;
    std::unique_ptr<fw::Application> app_;
};
