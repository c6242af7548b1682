// Full repaints beside a memset of the same number of bytes, in the same run:
//   make bench   (or ./build/bench/blockfall_bench)
// The per-tick work at 1 ms gravity (timerTtmFall), the level-up repaint (appBg(1)) and the
// board repaint each come with their baseline; the fills show what one rectangle costs through
// SDL's own fill and through the framework's.
#include <benchmark/benchmark.h>

#include <SDL.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "framework/Application.h"
#include "framework/TControl.h"
#include "framework/TTimer.h"
#include "platforms/headless/HeadlessBackend.h"
#include "platforms/sdl/SdlSurface.h"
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
    // Level 13, as a game that got there has it: 1 ms gravity and a 200 ms lock delay.
    void AtLevel13() {
        game.level = 13;
        game.levelGoal = 316;
        game.totalLines = 634;
        Form1->ttm_fall->SetInterval(1);
        Form1->ttm_move->SetInterval(200);
    }
};

std::size_t PictureBytes(fw::TImage* image) {
    const fw::Bitmap& b = image->Canvas().Picture();
    return static_cast<std::size_t>(b.Pitch()) * static_cast<std::size_t>(b.Height());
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

// One fill of a picture the size of the board, through SDL and through the framework.
fw::Bitmap BoardSizedPicture() {
    const fw::Bitmap& board = Form1->matrix->Canvas().Picture();
    return fw::Bitmap(board.Width(), board.Height());
}

void BM_SdlFillRectBoard(benchmark::State& state) {
    Game g;
    fw::Bitmap b = BoardSizedPicture();
    const fw::SurfaceView view(b);
    Uint32 colour = 0;
    for (auto _ : state) {
        SDL_FillRect(view.Get(), nullptr, colour++);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(
        static_cast<std::int64_t>(state.iterations() * PictureBytes(Form1->matrix)));
}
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
BENCHMARK(BM_SdlFillRectBoard);
BENCHMARK(BM_FrameworkFillRectBoard);
