// The phases of the loop benchmark, each run from ticks of one conductor timer of the loop
// itself, so that everything stays on the one UI thread.
#include <algorithm>
#include <array>
#include <cstdio>
#include <memory>
#include <vector>

#include "bench/loop/FastLevel.h"
#include "bench/loop/LoopBench.h"
#include "bench/loop/LoopFigures.h"
#include "framework/Application.h"
#include "framework/Clock.h"
#include "framework/Errors.h"
#include "framework/Keys.h"
#include "framework/Platform.h"
#include "framework/TTimer.h"
#include "rules/GameState.h"
#include "ui/Unit1.h"

namespace loopbench {

namespace {

// Also sets how long a press has to reach the screen, since the phase closes one interval after
// the last one.
constexpr int kKeyIntervalMs = 100;
constexpr int kLevel1Keys = 50;
// One wait for the application to see the controller; with kPadWaitTries of them the phase gives
// up after about 5 s.
constexpr int kPadWaitMs = 50;
constexpr int kPadWaitTries = 100;

// A state machine stepped by the conductor timer. BeginPhase records the running totals at the
// start of a phase, and the Report functions subtract them at its end, so a phase must be reported
// before the next BeginPhase overwrites its baselines.
class LoopPhases {
  public:
    LoopPhases(const LoopSettings& settings, PlatformProbe& probe, fw::Application& app,
               fw::SteadyClock& clock)
        : settings_(settings), probe_(probe), app_(app), clock_(clock) {}

    // Needs Form1 created and its window shown. Blocks in the application's loop until the last
    // phase terminates it.
    void Run() {
        conductor_ = std::make_unique<fw::TTimer>(app_.Timers());
        conductor_->OnTimer = [this](fw::TObject*) { Step(); };
        // Gravity ticks are counted and their lateness kept, around the game's own handler.
        fw::TTimer* fall = Form1->ttm_fall;
        // The capture takes the game's handler out before the assignment replaces it, so inner is
        // the original and gravity goes on working in the phases that count nothing.
        fall->OnTimer = [this, inner = std::move(fall->OnTimer)](fw::TObject* s) {
            if (measuringTicks_) {
                ++ticks_;
                lateness_.push_back(app_.Timers().lastLatenessUs());
            }
            inner(s);
        };
        // Room for 65,536 ticks, over a minute at one per millisecond, so that a phase of the
        // default 10 s never reallocates while it is being measured.
        lateness_.reserve(64 * 1024);
        sendsKeys_ = probe_.PrepareKeys(app_);
        const std::string display = probe_.DisplayName();
        std::printf("%s: %s%sdisplay refresh %d Hz\n", Prefix(), display.c_str(),
                    display.empty() ? "" : ", ", app_.GetBackend().RefreshHz());
        // The start screen, idle.
        BeginPhase(settings_.phaseMs);
        app_.Run();
    }

  private:
    // StartScreen, Pause and FastGravity are run on every platform. Level1Keys needs a platform
    // that sends keys; PadAttach needs one that attaches a controller, and the two phases after it
    // need the application to have seen that controller.
    enum class Phase {
        StartScreen,
        Pause,
        Level1Keys,
        PadAttach,
        PadPause,
        Level1Pad,
        FastGravity
    };

    const char* Prefix() const { return settings_.prefix.c_str(); }

    // The interval is the whole length of an idle phase, whose first tick ends it, but only the
    // gap between presses or polls in the others.
    void BeginPhase(int conductorMs) {
        conductor_->SetEnabled(false);
        conductor_->SetInterval(static_cast<std::uint32_t>(conductorMs));
        conductor_->SetEnabled(true);
        phaseStartUs_ = clock_.nowUs();
        phaseCpuUs_ = probe_.ProcessCpuUs();
        phaseOthersUs_ = OthersCpuUs();
        framesAtStart_ = app_.GetStats().framesPresented;
        presentUsAtStart_ = app_.GetStats().presentTotalUs;
        keysBefore_ = app_.GetStats().keysMeasured;
        padsBefore_ = app_.GetStats().padsMeasured;
        sent_ = 0;
    }
    std::int64_t OthersCpuUs() const {
        const auto others = probe_.OtherThreadsNow();
        // The zero for a platform that cannot tell never reaches the report, because ReportThreads
        // asks again and returns early.
        return others ? others->cpuUs : 0;
    }
    double PhaseSeconds() const {
        return static_cast<double>(clock_.nowUs() - phaseStartUs_) / 1e6;
    }
    // Microseconds over microseconds, with 100 meaning one core fully used: 50,000 us of processor
    // time in a 10 s phase is 0.5 %. It counts all threads of the process, so it can pass 100.
    double PhaseCpuPercent() const {
        return 100.0 * static_cast<double>(probe_.ProcessCpuUs() - phaseCpuUs_) /
               static_cast<double>(clock_.nowUs() - phaseStartUs_);
    }
    void ReportIdle(const char* where, const char* figure) {
        const double cpu = PhaseCpuPercent();
        std::printf("%s: idle CPU %s over %.1f s: %.3f %% (< 0.5 %%: %s)\n", Prefix(), where,
                    PhaseSeconds(), cpu, Verdict(cpu < 0.5));
        Figure(figure, cpu);
    }
    // The threads other than the UI thread, and the part of the processor time they took.
    void ReportThreads(const char* phase, const char* figure) {
        const auto others = probe_.OtherThreadsNow();
        if (!others) return;
        const double pct = 100.0 * static_cast<double>(others->cpuUs - phaseOthersUs_) /
                           static_cast<double>(clock_.nowUs() - phaseStartUs_);
        std::printf("%s: %s: %d threads besides the UI thread, together %.3f %% of one core\n",
                    Prefix(), phase, others->count, pct);
        Figure("threads", others->count);
        Figure(figure, pct);
    }
    void ReportKeys(const char* what, const char* figure) {
        const auto& st = app_.GetStats();
        ReportLatency("key", what, figure, st.keyLatencyUs, keysBefore_, st.keysMeasured);
    }
    void ReportPads(const char* what, const char* figure) {
        const auto& st = app_.GetStats();
        ReportLatency("controller", what, figure, st.padLatencyUs, padsBefore_, st.padsMeasured);
    }
    // `us` is a ring indexed by the running count of measured presses: with 8 slots, counts 6 up
    // to 10 would read slots 6, 7, 0 and 1. The range from `from` to `to` must not exceed the
    // ring's size, or older samples are already overwritten.
    void ReportLatency(const char* source, const char* what, const char* figure,
                       const std::array<std::int64_t, fw::Application::Stats::kLatencySamples>& us,
                       std::uint64_t from, std::uint64_t to) {
        std::vector<std::int64_t> v;
        for (std::uint64_t i = from; i < to; ++i) v.push_back(us[i % us.size()]);
        std::printf(
            "%s: %s press to presented frame (%s): median %.2f ms, p99 %.2f ms over %zu"
            " presses\n",
            Prefix(), source, what, Percentile(v, 0.5) / 1000, Percentile(v, 0.99) / 1000,
            v.size());
        // With no samples the figure is -1, which tells "nothing measured" from a real latency;
        // the line for people shows 0.00 ms over 0 presses.
        Figure(figure, v.empty() ? -1 : Percentile(v, 0.5) / 1000);
    }
    // Hands the key straight to the form to steer the game between phases. The timed presses go
    // through the probe instead, so that they take the platform's own input path.
    void Key(std::uint16_t vk) {
        std::uint16_t k = vk;
        Form1->catchKey(Form1, k, 0);
    }
    // A key phase sends an arrow key each conductor tick until `keys` are sent; true once done.
    bool SendNextKey(int keys) {
        // Tested before sending, so the phase ends one tick after the last key and that key still
        // has an interval to be presented: 50 keys go out on ticks 1 to 50, and tick 51 returns
        // true.
        if (sent_ >= keys) return true;
        // Even counts go left and odd ones right, so the piece moves back and forth instead of
        // running up against a wall.
        probe_.PressArrow(sent_++ % 2 == 0);
        return false;
    }
    // The same with the controller's d-pad.
    bool SendNextPad(int presses) {
        if (sent_ >= presses) return true;
        probe_.PressPad(sent_++ % 2 == 0);
        return false;
    }
    // The controller's phases follow where the platform can attach one, else the 1 ms gravity.
    void BeginPads() {
        if (!probe_.AttachPad(app_)) {
            BeginFastGravity();
            return;
        }
        phase_ = Phase::PadAttach;
        BeginPhase(kPadWaitMs);
    }
    // A new game at level 13; with keys, an arrow key every 100 ms through the phase.
    void BeginFastGravity() {
        // The new game must come first: its reset puts back level 1 and the 1000 ms fall interval,
        // which would undo SetFastLevel.
        Key(fw::VK_RETURN);
        SetFastLevel();
        phase_ = Phase::FastGravity;
        measuringTicks_ = true;
        ticks_ = 0;
        lateness_.clear();
        BeginPhase(sendsKeys_ ? kKeyIntervalMs : settings_.phaseMs);
    }

    // Runs on each conductor tick. Idle figures are reported before any key is given, so the work
    // of starting or pausing a game is not charged to the idle phase.
    void Step() {
        switch (phase_) {
            case Phase::StartScreen: {
                ReportIdle("on the start screen", "idle_start_pct");
                ReportThreads("start screen", "threads_idle_pct");
                Key(fw::VK_RETURN);
                Key(fw::VK_ESCAPE);
                phase_ = Phase::Pause;
                BeginPhase(settings_.phaseMs);
                break;
            }
            case Phase::Pause: {
                ReportIdle("in pause", "idle_pause_pct");
                if (!sendsKeys_) {
                    BeginPads();
                    break;
                }
                Key(fw::VK_RETURN);  // a new game, at level 1
                phase_ = Phase::Level1Keys;
                BeginPhase(kKeyIntervalMs);
                break;
            }
            case Phase::Level1Keys:  // a key every 100 ms for 5 s
                if (!SendNextKey(kLevel1Keys)) break;
                ReportKeys("level 1", "key_level1_ms");
                BeginPads();
                break;
            case Phase::PadAttach:  // until the game has the controller, then idle in pause
                if (app_.GetPads().Attached() == 0) {
                    // Here sent_ counts polls, not presses: 100 ticks pass without a controller
                    // and the next one gives up, about 5 s in all.
                    if (sent_++ < kPadWaitTries) break;
                    std::printf(
                        "%s: the controller attached was never seen; no controller "
                        "figures\n",
                        Prefix());
                    BeginFastGravity();
                    break;
                }
                // Esc toggles the pause. The game is still paused if the key phase was left out
                // but running after it, so an unconditional Esc would resume it in the first case.
                if (game.gamePaused != 1) Key(fw::VK_ESCAPE);
                phase_ = Phase::PadPause;
                BeginPhase(settings_.phaseMs);
                break;
            case Phase::PadPause: {
                ReportIdle("in pause, a controller attached and untouched", "idle_pad_pct");
                ReportThreads("in pause with a controller", "threads_pad_pct");
                Key(fw::VK_RETURN);
                phase_ = Phase::Level1Pad;
                BeginPhase(kKeyIntervalMs);
                break;
            }
            case Phase::Level1Pad:  // a d-pad press every 100 ms for 5 s
                if (!SendNextPad(kLevel1Keys)) break;
                ReportPads("level 1", "pad_level1_ms");
                BeginFastGravity();
                break;
            case Phase::FastGravity:
                // One key fewer than the intervals in the phase, because the closing tick sends
                // none: 10,000 ms gives 99 keys and ends on tick 100, at 10 s. Without keys the
                // first tick already ends the phase.
                if (sendsKeys_ && !SendNextKey(settings_.phaseMs / kKeyIntervalMs - 1)) break;
                measuringTicks_ = false;
                ReportFastGravity();
                // Keeps Step from running again before the loop has ended.
                conductor_->SetEnabled(false);
                app_.Terminate();
                break;
        }
    }

    void ReportFastGravity() {
        // Time and processor use are read before anything is printed, so the report's own work
        // stays out of them.
        const double secs = PhaseSeconds();
        const double cpu = PhaseCpuPercent();
        const double tps = static_cast<double>(ticks_) / secs;
        const std::uint64_t frames = app_.GetStats().framesPresented - framesAtStart_;
        const double fps = static_cast<double>(frames) / secs;
        const int refreshHz = app_.GetBackend().RefreshHz();
        std::printf(
            "%s: 1 ms gravity over %.1f s (game %s): %.0f ticks/s (>= 950: %s), "
            "%.1f frames/s (display %d Hz: %s), CPU %.1f %% of one core (< 15 %%: %s)\n",
            Prefix(), secs, game.gameOn == 1 ? "running" : "OVER", tps, Verdict(tps >= 950), fps,
            refreshHz, fps <= refreshHz + 0.5 ? "not above" : "ABOVE", cpu, Verdict(cpu < 15));
        std::printf(
            "%s: tick lateness at 1 ms gravity: median %.0f us, p99 %.0f us, max %.0f us over "
            "%zu ticks\n",
            Prefix(), Percentile(lateness_, 0.5), Percentile(lateness_, 0.99),
            Percentile(lateness_, 1.0), lateness_.size());
        // At a 1 ms period, 1000 us late means at least one whole period was missed.
        const auto late = std::count_if(lateness_.begin(), lateness_.end(),
                                        [](std::int64_t us) { return us >= 1000; });
        std::printf(
            "%s: at 1 ms gravity %.0f periods/s went without a tick; %.1f %% of ticks came a "
            "period or more late; a frame took %.2f ms to compose and present (mean of %llu)\n",
            Prefix(), 1000.0 - tps,
            100.0 * static_cast<double>(late) /
                static_cast<double>(std::max<std::size_t>(1, lateness_.size())),
            static_cast<double>(app_.GetStats().presentTotalUs - presentUsAtStart_) / 1000.0 /
                static_cast<double>(std::max<std::uint64_t>(1, frames)),
            static_cast<unsigned long long>(frames));
        if (sendsKeys_) ReportKeys("1 ms gravity", "key_1ms_ms");
        ReportThreads("at 1 ms gravity", "threads_1ms_pct");
        Figure("ticks_per_s", tps);
        Figure("cpu_1ms_pct", cpu);
        Figure("frames_per_s", fps);
    }

    const LoopSettings& settings_;
    PlatformProbe& probe_;
    fw::Application& app_;
    fw::SteadyClock& clock_;
    // Created on the application's timers, so it must be destroyed before the application.
    std::unique_ptr<fw::TTimer> conductor_;
    Phase phase_ = Phase::StartScreen;
    bool sendsKeys_ = false;
    std::int64_t phaseStartUs_ = 0;
    std::int64_t phaseCpuUs_ = 0;
    std::int64_t phaseOthersUs_ = 0;
    std::uint64_t framesAtStart_ = 0;
    std::int64_t presentUsAtStart_ = 0;
    std::uint64_t keysBefore_ = 0;
    std::uint64_t padsBefore_ = 0;
    // Presses sent in the current phase, or polls made while waiting for the controller.
    int sent_ = 0;
    bool measuringTicks_ = false;
    std::uint64_t ticks_ = 0;
    // One entry for each tick in ticks_; the two are filled and cleared together.
    std::vector<std::int64_t> lateness_;
};

}  // namespace

// The clock is declared before the application that uses it and so outlives it. The LoopPhases
// temporary is gone at the end of its statement, before either of them.
void RunLoopPhases(const LoopSettings& settings, PlatformProbe& probe) {
    fw::SteadyClock clock;
    fw::Application app(fw::MakePlatformBackend(fw::ProgramName()), clock);
    app.Initialize();
    app.CreateForm(Form1);
    app.ShowMainForm();
    LoopPhases(settings, probe, app, clock).Run();
}

}  // namespace loopbench
