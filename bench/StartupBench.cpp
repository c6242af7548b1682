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
#include "platforms/headless/HeadlessBackend.h"
#include "rules/GameState.h"
#include "ui/Unit1.h"

namespace {

struct Fresh {
    fw::ManualClock clock;
    fw::Application app{std::make_unique<fw::HeadlessBackend>(), clock};
    Fresh() { game = GameState{}; }
};

void BM_StartupCreateForm(benchmark::State& state) {
    std::optional<Fresh> f;
    for (auto _ : state) {
        state.PauseTiming();
        f.reset();
        f.emplace();
        state.ResumeTiming();
        f->app.CreateForm(Form1);
    }
}

void BM_StartupShowForm(benchmark::State& state) {
    std::optional<Fresh> f;
    for (auto _ : state) {
        state.PauseTiming();
        f.reset();
        f.emplace();
        f->app.CreateForm(Form1);
        state.ResumeTiming();
        f->app.ShowMainForm();
    }
}

void BM_StartupFirstFrame(benchmark::State& state) {
    std::optional<Fresh> f;
    for (auto _ : state) {
        state.PauseTiming();
        f.reset();
        f.emplace();
        f->app.CreateForm(Form1);
        f->app.ShowMainForm();
        state.ResumeTiming();
        f->app.PresentIfDirty();
    }
}

}  // namespace

BENCHMARK(BM_StartupCreateForm)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_StartupShowForm)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_StartupFirstFrame)->Unit(benchmark::kMicrosecond);
