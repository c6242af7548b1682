// The real message loop of the Windows program: the Win32 backend and the steady clock, run
// under Wine by scripts/wine-bench.sh (`make bench`). Wine is not Windows, so the figures are
// indicative:
//   - start-up to the first presented frame, from the creation of a fresh process;
//   - idle CPU on the start screen;
//   - at 1 ms gravity: ticks delivered, frames presented, CPU, tick lateness.
// Phases are driven by a timer of the loop itself, so everything stays on the one UI thread.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "framework/Application.h"
#include "framework/Clock.h"
#include "framework/Errors.h"
#include "framework/Keys.h"
#include "framework/TTimer.h"
#include "framework/Text.h"
#include "platforms/win32/Win32Backend.h"
#include "rules/GameState.h"
#include "ui/Unit1.h"

namespace {
// Named before <windows.h> makes VK_RETURN a macro.
constexpr std::uint16_t kEnterKey = fw::VK_RETURN;
}  // namespace

// Last: <windows.h> defines macros that our names share.
#include <windows.h>

namespace {

constexpr int kPhaseMs = 5'000;
constexpr int kFastLevel = 13;
constexpr int kStartupRuns = 5;

std::int64_t FileTimeUs(const FILETIME& t) {
    ULARGE_INTEGER v;
    v.LowPart = t.dwLowDateTime;
    v.HighPart = t.dwHighDateTime;
    return static_cast<std::int64_t>(v.QuadPart / 10);
}

std::int64_t CpuUs() {
    FILETIME created, exited, kernel, user;
    GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user);
    return FileTimeUs(kernel) + FileTimeUs(user);
}

// Microseconds since this process was created, on the system clock.
std::int64_t SinceCreationUs() {
    FILETIME created, exited, kernel, user, now;
    GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user);
    GetSystemTimePreciseAsFileTime(&now);
    return FileTimeUs(now) - FileTimeUs(created);
}

double Percentile(std::vector<std::int64_t> v, double p) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    const auto i = static_cast<std::size_t>(p * static_cast<double>(v.size() - 1) + 0.5);
    return static_cast<double>(v[std::min(i, v.size() - 1)]);
}

class LoopBench {
  public:
    LoopBench(fw::Application& app, fw::SteadyClock& clock) : app_(app), clock_(clock) {}

    void Run() {
        conductor_ = std::make_unique<fw::TTimer>(app_.Timers());
        conductor_->OnTimer = [this](fw::TObject*) { Step(); };
        fw::TTimer* fall = Form1->ttm_fall;
        fall->OnTimer = [this, inner = std::move(fall->OnTimer)](fw::TObject* s) {
            if (measuringTicks_) {
                ++ticks_;
                lateness_.push_back(app_.Timers().lastLatenessUs());
            }
            inner(s);
        };
        lateness_.reserve(64 * 1024);
        std::printf("wine loop: display refresh %d Hz\n", app_.GetBackend().RefreshHz());
        BeginPhase();
        app_.Run();
    }

  private:
    void BeginPhase() {
        conductor_->SetEnabled(false);
        conductor_->SetInterval(kPhaseMs);
        conductor_->SetEnabled(true);
        phaseStartUs_ = clock_.nowUs();
        phaseCpuUs_ = CpuUs();
        framesAtStart_ = app_.GetStats().framesPresented;
    }
    double PhaseSeconds() const {
        return static_cast<double>(clock_.nowUs() - phaseStartUs_) / 1e6;
    }
    double PhaseCpuPercent() const {
        return 100.0 * static_cast<double>(CpuUs() - phaseCpuUs_) /
               static_cast<double>(clock_.nowUs() - phaseStartUs_);
    }
    void Key(std::uint16_t vk) {
        std::uint16_t k = vk;
        Form1->catchKey(Form1, k, 0);
    }
    void SetFastLevel() {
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
    }

    void Step() {
        if (phase_ == 0) {
            std::printf("wine loop: idle CPU on the start screen over %.1f s: %.3f %%\n",
                        PhaseSeconds(), PhaseCpuPercent());
            Key(kEnterKey);
            SetFastLevel();
            measuringTicks_ = true;
            phase_ = 1;
            BeginPhase();
            return;
        }
        measuringTicks_ = false;
        const double secs = PhaseSeconds();
        const double tps = static_cast<double>(ticks_) / secs;
        const double fps =
            static_cast<double>(app_.GetStats().framesPresented - framesAtStart_) / secs;
        std::printf(
            "wine loop: 1 ms gravity over %.1f s (game %s): %.0f ticks/s, %.1f frames/s, "
            "CPU %.1f %% of one core\n",
            secs, game.gameOn == 1 ? "running" : "OVER", tps, fps, PhaseCpuPercent());
        std::printf(
            "wine loop: tick lateness at 1 ms gravity: median %.0f us, p99 %.0f us over %zu "
            "ticks\n",
            Percentile(lateness_, 0.5), Percentile(lateness_, 0.99), lateness_.size());
        conductor_->SetEnabled(false);
        app_.Terminate();
    }

    fw::Application& app_;
    fw::SteadyClock& clock_;
    std::unique_ptr<fw::TTimer> conductor_;
    int phase_ = 0;
    std::int64_t phaseStartUs_ = 0;
    std::int64_t phaseCpuUs_ = 0;
    std::uint64_t framesAtStart_ = 0;
    bool measuringTicks_ = false;
    std::uint64_t ticks_ = 0;
    std::vector<std::int64_t> lateness_;
};

// A child started by StartupRuns: opens the window as the program does, and ends once the first
// frame is presented, with exit code the time from its creation to then, in units of 100 us.
int StartupChild() {
    fw::SteadyClock clock;
    fw::Application app(std::make_unique<fw::Win32Backend>(), clock);
    app.Initialize();
    app.CreateForm(Form1);
    fw::TTimer done(app.Timers());
    done.SetInterval(1);
    done.OnTimer = [&](fw::TObject*) {
        if (app.GetStats().firstPresentUs >= 0) app.Terminate();
    };
    done.SetEnabled(true);
    app.Run();
    return static_cast<int>(SinceCreationUs() / 100);
}

void StartupRuns() {
    wchar_t self[MAX_PATH];
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    std::wstring command = L"\"" + std::wstring(self) + L"\" --startup-child";
    std::vector<std::int64_t> us;
    for (int run = 0; run < kStartupRuns; ++run) {
        STARTUPINFOW si{};
        si.cb = sizeof si;
        PROCESS_INFORMATION pi{};
        std::wstring line = command;
        if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si,
                            &pi)) {
            continue;
        }
        WaitForSingleObject(pi.hProcess, INFINITE);
        DWORD code = 0;
        GetExitCodeProcess(pi.hProcess, &code);
        CloseHandle(pi.hThread);
        CloseHandle(pi.hProcess);
        us.push_back(static_cast<std::int64_t>(code) * 100);
    }
    std::printf(
        "wine loop: start-up from process creation to first presented frame: median %.1f ms, "
        "max %.1f ms over %zu runs\n",
        Percentile(us, 0.5) / 1000, Percentile(us, 1.0) / 1000, us.size());
}

}  // namespace

int main(int argc, char** argv) {
    try {
        if (argc == 2 && std::strcmp(argv[1], "--startup-child") == 0) return StartupChild();
        std::setvbuf(stdout, nullptr, _IONBF, 0);
        StartupRuns();
        fw::SteadyClock clock;
        fw::Application app(std::make_unique<fw::Win32Backend>(), clock);
        app.Initialize();
        app.CreateForm(Form1);
        app.ShowMainForm();
        LoopBench bench(app, clock);
        bench.Run();
        return 0;
    } catch (const fw::FatalError& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
}
