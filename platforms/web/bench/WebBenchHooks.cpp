// What the bench build of the browser program adds: a call that sets the game running at its
// fastest, the tetrimino falling a row every millisecond at level 13, as the desktop's loop
// benchmark does. It is linked only into the benchmark's copy of the program (blockfall_bench),
// never into the site's: a visitor's page has no way to change the game's speed.
#include <emscripten/emscripten.h>

#include <cstdint>

#include "framework/TTimer.h"
#include "framework/Text.h"
#include "rules/GameState.h"
#include "ui/Unit1.h"

extern "C" void web_wake();

namespace {
constexpr int kFastLevel = 13;
}

// Call once a game is running. The wake that follows asks the page for the next, now 1 ms away.
extern "C" EMSCRIPTEN_KEEPALIVE void web_bench_fast_gravity() {
    game.level = kFastLevel;
    std::int32_t goal = 4;
    std::int32_t total = 0;
    for (int l = 1; l < kFastLevel; ++l) {
        total += goal;
        goal = goal * 3 / 2;
    }
    game.levelGoal = goal;
    game.levelLines = 0;
    game.totalLines = total;
    Form1->ttm_fall->SetInterval(1);
    Form1->ttm_move->SetInterval(200);
    Form1->current_level->SetCaption(fw::IntToStr(game.level));
    Form1->next_level->SetCaption(fw::IntToStr(game.levelGoal - game.levelLines));
    web_wake();
}
