/*
 * Sets the running game's counters, timers and captions straight to the fast level instead of
 * playing up to it.
 */
#include "bench/loop/FastLevel.h"

#include <cstdint>

#include "framework/TTimer.h"
#include "framework/Text.h"
#include "rules/GameState.h"
#include "ui/Unit1.h"

namespace loopbench {

void SetFastLevel() {
    game.level = kFastLevel;
    std::int32_t goal = 4;
    std::int32_t total = 0;
    // From 4, each goal is 3/2 of the last, rounded down: twelve rounds give goal 474, total 946.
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
}

}  // namespace loopbench
