// Full repaints beside a memset of the same number of bytes, in the same run:
//   make bench   (or ./build/bench/blockfall_bench)
// The per-tick work at 1 ms gravity (timerTtmFall), the level-up repaint (appBg(1)) and the
// board repaint each come with their baseline; the fill shows what one rectangle costs through
// the framework.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "bench/RepaintGame.h"

namespace {

using repaintbench::BoardSizedPicture;
using repaintbench::Game;
using repaintbench::PictureBytes;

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

// One gravity tick at level 13: a move down and the full repaint of the board, the whole work
// of a tick at 1 ms gravity. Once the tetrimino rests (each tick is then a refused move that
// restarts the lock delay), it is put back at the top, so that falling and resting ticks mix
// as in play.
void BM_TimerTtmFall(benchmark::State& state) {
    Game g;
    g.AtLevel13();
    for (auto _ : state) {
        Form1->timerTtmFall(Form1->ttm_fall);
        if (game.ttmFree == 0) {
            std::int32_t top = kRows;
            for (const Cell& c : game.ttmPos) top = std::min(top, c.y);
            for (Cell& c : game.ttmPos) c.y -= top - 1;
        }
    }
    state.SetBytesProcessed(
        static_cast<std::int64_t>(state.iterations() * PictureBytes(Form1->matrix)));
}
void BM_TimerTtmFallMemsetBaseline(benchmark::State& state) {
    Game g;
    MemsetBaseline(state, PictureBytes(Form1->matrix));
}

// One fill of a picture the size of the board through the framework (the SDL platform
// measures its own fill beside it: platforms/linux/bench/SdlFillBench.cpp).
void BM_FrameworkFillRectBoard(benchmark::State& state) {
    Game g;
    fw::Bitmap b = BoardSizedPicture();
    fw::TColor colour = 0;
    for (auto _ : state) {
        fw::FillRect(b, 0, 0, b.Width(), b.Height(), colour++);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(
        static_cast<std::int64_t>(state.iterations() * PictureBytes(Form1->matrix)));
}

}  // namespace

BENCHMARK(BM_TimerTtmFall);
BENCHMARK(BM_TimerTtmFallMemsetBaseline);
BENCHMARK(BM_AppBgFullRepaint);
BENCHMARK(BM_AppBgMemsetBaseline);
BENCHMARK(BM_DrawTetrimino);
BENCHMARK(BM_DrawTetriminoMemsetBaseline);
BENCHMARK(BM_FrameworkFillRectBoard);
