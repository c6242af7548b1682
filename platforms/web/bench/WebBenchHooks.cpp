// What the bench build of the browser program adds: a call that sets the game running at its
// fastest, the tetrimino falling a row every millisecond at level 13, as the desktop's loop
// benchmark does. It is linked only into the benchmark's copy of the program
// (blockfall_web_bench), never into the site's: a visitor's page has no way to change the game's
// speed.
#include <emscripten/emscripten.h>

#include "bench/loop/FastLevel.h"

extern "C" void web_step_now();

// Call once a game is running. The step that follows asks the page for the next wake, now
// 1 ms away.
extern "C" EMSCRIPTEN_KEEPALIVE void web_bench_fast_gravity() {
    loopbench::SetFastLevel();
    web_step_now();
}
