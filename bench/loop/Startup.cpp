// The start-up of the program, taken in freshly launched processes.
#include <cstdio>
#include <memory>

#include "bench/loop/LoopBench.h"
#include "bench/loop/LoopFigures.h"
#include "framework/Application.h"
#include "framework/Clock.h"
#include "framework/Errors.h"
#include "framework/Platform.h"
#include "framework/TTimer.h"
#include "ui/Unit1.h"

namespace loopbench {

StartupStages OpenToFirstFrame(const std::function<std::int64_t()>& sinceLaunchUs) {
    StartupStages s;
    s.mainUs = sinceLaunchUs();
    fw::SteadyClock clock;
    fw::Application app(fw::MakePlatformBackend(fw::ProgramName()), clock);
    s.backendUs = sinceLaunchUs();
    app.Initialize();
    s.fontsUs = sinceLaunchUs();
    app.CreateForm(Form1);
    s.formUs = sinceLaunchUs();
    fw::TTimer done(app.Timers());
    done.SetInterval(1);
    done.OnTimer = [&](fw::TObject*) {
        if (app.GetStats().firstPresentUs >= 0) app.Terminate();
    };
    done.SetEnabled(true);
    app.Run();
    // The loop's clock and the launch's may differ: the first present is placed by its distance
    // from now.
    s.firstFrameUs = sinceLaunchUs() - (clock.nowUs() - app.GetStats().firstPresentUs);
    return s;
}

std::string StagesLine(const StartupStages& s) {
    char line[160];
    std::snprintf(line, sizeof line, "%lld %lld %lld %lld %lld", static_cast<long long>(s.mainUs),
                  static_cast<long long>(s.backendUs), static_cast<long long>(s.fontsUs),
                  static_cast<long long>(s.formUs), static_cast<long long>(s.firstFrameUs));
    return line;
}

std::optional<StartupStages> ParseStagesLine(const std::string& line) {
    long long v[5];
    if (std::sscanf(line.c_str(), "%lld %lld %lld %lld %lld", &v[0], &v[1], &v[2], &v[3], &v[4]) !=
        5) {
        return std::nullopt;
    }
    return StartupStages{v[0], v[1], v[2], v[3], v[4]};
}

void ReportStartup(const LoopSettings& settings, const char* launchedFrom,
                   const std::vector<StartupStages>& runs) {
    std::vector<std::int64_t> stages[5];
    for (const StartupStages& r : runs) {
        const std::int64_t v[5] = {r.mainUs, r.backendUs, r.fontsUs, r.formUs, r.firstFrameUs};
        for (int i = 0; i < 5; ++i) {
            if (v[i] >= 0) stages[i].push_back(v[i]);
        }
    }
    const std::vector<std::int64_t>& us = stages[4];
    std::printf(
        "%s: start-up from %s to first presented frame: median %.1f ms, max %.1f ms over %zu "
        "runs (< 150 ms: %s)\n",
        settings.prefix.c_str(), launchedFrom, Percentile(us, 0.5) / 1000,
        Percentile(us, 1.0) / 1000, us.size(),
        Verdict(!us.empty() && Percentile(us, 0.5) < 150'000));
    Figure("startup_ms", us.empty() ? -1 : Percentile(us, 0.5) / 1000);
    if (stages[0].empty() || stages[3].empty()) return;
    std::printf(
        "%s: start-up medians from %s: main() %.1f ms, backend started %.1f ms, fonts ready "
        "%.1f ms, window created and laid out %.1f ms, first present %.1f ms\n",
        settings.prefix.c_str(), launchedFrom, Percentile(stages[0], 0.5) / 1000,
        Percentile(stages[1], 0.5) / 1000, Percentile(stages[2], 0.5) / 1000,
        Percentile(stages[3], 0.5) / 1000, Percentile(us, 0.5) / 1000);
}

}  // namespace loopbench
