// The game's own start-up work, apart from the platform's: each step of the first frame on the
// headless backend and a manual clock, with the fonts already open (the loop benchmark times
// the whole start-up of the real program; bench/loop/Startup.cpp):
//   ./build/bench/blockfall_bench --benchmark_filter=Startup
// The form's creation (its definition and the start-up painting of initApp), its first showing
// (initApp again, as the form is activated) and the composing of the first frame.
#include <benchmark/benchmark.h>

#include <memory>
#include <optional>

#include "framework/Application.h"
#include "platforms/headless/HeadlessGame.h"
#include "ui/Unit1.h"

namespace {

// Times `step` on a game started fresh each time up to `upTo`.
template <class Step>
void TimeFromFresh(benchmark::State& state, HeadlessGame::Stage upTo, Step step) {
    std::optional<HeadlessGame> fresh;
    for (auto _ : state) {
        state.PauseTiming();
        fresh.reset();
        fresh.emplace(upTo);
        state.ResumeTiming();
        step(fresh->App());
    }
}

void BM_StartupCreateForm(benchmark::State& state) {
    TimeFromFresh(state, HeadlessGame::Stage::Bare,
                  [](fw::Application& app) { app.CreateForm(Form1); });
}

void BM_StartupShowForm(benchmark::State& state) {
    TimeFromFresh(state, HeadlessGame::Stage::Created,
                  [](fw::Application& app) { app.ShowMainForm(); });
}

void BM_StartupFirstFrame(benchmark::State& state) {
    TimeFromFresh(state, HeadlessGame::Stage::Shown,
                  [](fw::Application& app) { app.PresentIfDirty(); });
}

}  // namespace

BENCHMARK(BM_StartupCreateForm)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_StartupShowForm)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_StartupFirstFrame)->Unit(benchmark::kMicrosecond);
