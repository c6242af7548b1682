// SDL's own fill of a picture the size of the board, beside the framework's fill in
// bench/RepaintBench.cpp (SDL 2.26 fills wide rows with stores that bypass the cache; see
// fw::FillRect). Built into blockfall_bench on the SDL platform.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include "bench/RepaintGame.h"
#include "platforms/linux/SdlSurface.h"

namespace {

using repaintbench::PictureBytes;

void BM_SdlFillRectBoard(benchmark::State& state) {
    repaintbench::Game g;
    fw::Bitmap b = repaintbench::BoardSizedPicture();
    const fw::SurfaceView view(b);
    Uint32 colour = 0;
    for (auto _ : state) {
        SDL_FillRect(view.Get(), nullptr, colour++);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(
        static_cast<std::int64_t>(state.iterations() * PictureBytes(Form1->matrix)));
}

}  // namespace

BENCHMARK(BM_SdlFillRectBoard);
