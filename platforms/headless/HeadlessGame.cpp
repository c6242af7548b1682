/*
 * Starts the game's application as far as the chosen stage and takes it down again. Form1, game
 * and the random source are shared program-wide, so destroying one instance resets them under any
 * other.
 */
#include "platforms/headless/HeadlessGame.h"

#include "rules/GameState.h"
#include "ui/Unit1.h"

HeadlessGame::HeadlessGame() : HeadlessGame(Options{}) {}

HeadlessGame::HeadlessGame(Stage upTo)
    : HeadlessGame([upTo] {
          Options o;
          o.upTo = upTo;
          return o;
      }()) {}

HeadlessGame::HeadlessGame(Options options) {
    game = GameState{};
    if (options.random) fw::SetRandomSource(std::move(options.random));
    std::unique_ptr<fw::Backend> backend = std::move(options.backend);
    if (!backend) {
        auto owned = std::make_unique<fw::HeadlessBackend>();
        // Taken before the move, which leaves owned null.
        headless_ = owned.get();
        backend = std::move(owned);
    }
    app_ = std::make_unique<fw::Application>(std::move(backend),
                                             options.clock ? *options.clock : clock_);
    if (options.upTo == Stage::Bare) return;
    app_->CreateForm(Form1);
    if (options.upTo == Stage::Shown) app_->ShowMainForm();
}

HeadlessGame::~HeadlessGame() {
    // First, while Form1 and game still hold whatever the application's teardown may use.
    app_.reset();
    Form1 = nullptr;
    fw::SetRandomSource(nullptr);
    game = GameState{};
}

TForm1* HeadlessGame::Form() const {
    return Form1;
}
