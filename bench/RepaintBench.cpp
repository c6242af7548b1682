// Full repaints beside a memset of the same number of bytes, in the same run:
//   make bench   (or ./build/bench/blockfall_bench)
#include <benchmark/benchmark.h>

#include <SDL.h>

#include <cstring>
#include <memory>
#include <vector>

#include "framework/Application.h"
#include "framework/HeadlessBackend.h"
#include "rules/GameState.h"
#include "ui/Unit1.h"

namespace {

struct Game {
    fw::ManualClock clock;
    fw::Application app{std::make_unique<fw::HeadlessBackend>(), clock};
    Game() {
        game = GameState{};
        app.CreateForm(Form1);
        app.ShowMainForm();
        // A game in play: a half-filled board and a falling tetrimino.
        std::uint16_t enter = fw::VK_RETURN;
        Form1->catchKey(Form1, enter, 0);
        for (int x = 1; x <= kColumns; ++x) {
            for (int y = 11; y <= kRows; ++y) {
                if ((x + y) % 7 == 0) continue;
                game.cellAt(x, y) = 1;
                game.colorAt(x, y) = fw::RGB(55, 109, 230);
            }
        }
    }
};

std::size_t PictureBytes(fw::TImage* image) {
    const SDL_Surface* s = image->Canvas().Surface();
    return static_cast<std::size_t>(s->pitch) * static_cast<std::size_t>(s->h);
}

void MemsetBaseline(benchmark::State& state, std::size_t bytes) {
    std::vector<unsigned char> buffer(bytes);
    unsigned char value = 0;
    for (auto _ : state) {
        std::memset(buffer.data(), value++, buffer.size());
        benchmark::DoNotOptimize(buffer.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
}

// appBg(true): 100 background stripes, then the board twice (the second time under the
// tetrimino). Its baseline fills the bytes of both pictures once.
void BM_AppBgFullRepaint(benchmark::State& state) {
    Game g;
    for (auto _ : state) Form1->appBg(1);
    state.SetBytesProcessed(static_cast<std::int64_t>(
        state.iterations() * (PictureBytes(Form1->app_bg) + PictureBytes(Form1->matrix))));
}
void BM_AppBgMemsetBaseline(benchmark::State& state) {
    Game g;
    MemsetBaseline(state, PictureBytes(Form1->app_bg) + PictureBytes(Form1->matrix));
}

// drawTetrimino: the board repaint that every gravity tick makes.
void BM_DrawTetrimino(benchmark::State& state) {
    Game g;
    for (auto _ : state) Form1->drawTetrimino();
    state.SetBytesProcessed(
        static_cast<std::int64_t>(state.iterations() * PictureBytes(Form1->matrix)));
}
void BM_DrawTetriminoMemsetBaseline(benchmark::State& state) {
    Game g;
    MemsetBaseline(state, PictureBytes(Form1->matrix));
}

}  // namespace

BENCHMARK(BM_AppBgFullRepaint);
BENCHMARK(BM_AppBgMemsetBaseline);
BENCHMARK(BM_DrawTetrimino);
BENCHMARK(BM_DrawTetriminoMemsetBaseline);
