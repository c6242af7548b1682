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

// Reads the launch clock after each step of the opening, in the order main() begun, backend,
// fonts, form, window. The first frame is presented inside the loop, so its time is worked out
// once the loop has ended.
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
    app.ShowMainForm();
    s.windowUs = sinceLaunchUs();
    s.clientWidth = Form1->ClientWidth();
    s.clientHeight = Form1->ClientHeight();
    // Polls each millisecond for the first present, whose time stays negative until it has
    // happened. Declared after `app`, it is destroyed before the timers it belongs to.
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
    // The total equals the first frame's time only while one frame has been presented. With more
    // it would be a sum, so the stage stays at -1, not known.
    if (app.GetStats().framesPresented == 1) s.composeUs = app.GetStats().composeTotalUs;
    return s;
}

namespace {

// Seven times and two sizes: the number of conversions sscanf must report for a complete line.
constexpr int kStageFields = 9;

std::int64_t Median(const std::vector<std::int64_t>& v) {
    return static_cast<std::int64_t>(Percentile(v, 0.5));
}

}  // namespace

// The order of the fields is the contract with ParseStagesLine(), so change both together. The
// longest possible line, seven 64-bit and two 32-bit numbers with their spaces, takes 171 bytes
// with its end and fits the buffer.
std::string StagesLine(const StartupStages& s) {
    char line[256];
    std::snprintf(line, sizeof line, "%lld %lld %lld %lld %lld %lld %lld %d %d",
                  static_cast<long long>(s.mainUs), static_cast<long long>(s.backendUs),
                  static_cast<long long>(s.fontsUs), static_cast<long long>(s.formUs),
                  static_cast<long long>(s.windowUs), static_cast<long long>(s.firstFrameUs),
                  static_cast<long long>(s.composeUs), s.clientWidth, s.clientHeight);
    return line;
}

std::optional<StartupStages> ParseStagesLine(const std::string& line) {
    // %lld needs long long, which std::int64_t need not be, so the values are read here first and
    // converted below.
    long long v[7];
    int size[2];
    if (std::sscanf(line.c_str(), "%lld %lld %lld %lld %lld %lld %lld %d %d", &v[0], &v[1], &v[2],
                    &v[3], &v[4], &v[5], &v[6], &size[0], &size[1]) != kStageFields) {
        // A line that is empty, cut short or not numeric gives nothing rather than a half-filled
        // result.
        return std::nullopt;
    }
    return StartupStages{v[0], v[1], v[2], v[3], v[4], v[5], v[6], size[0], size[1]};
}

void ReportStartup(const LoopSettings& settings, const char* launchedFrom,
                   const std::vector<StartupStages>& runs) {
    // One list for each time, in the order of StartupStages: 0 is main(), 4 the window, 5 the
    // first frame, 6 its composing.
    std::vector<std::int64_t> stages[7];
    for (const StartupStages& r : runs) {
        const std::int64_t v[7] = {r.mainUs,   r.backendUs,    r.fontsUs,  r.formUs,
                                   r.windowUs, r.firstFrameUs, r.composeUs};
        for (int i = 0; i < 7; ++i) {
            // Unknown stages (-1) are left out, so the lists may differ in length.
            if (v[i] >= 0) stages[i].push_back(v[i]);
        }
    }
    const std::vector<std::int64_t>& us = stages[5];
    // With no runs Percentile() gives 0, which would pass the 150 ms limit; the verdict therefore
    // also asks for at least one sample.
    std::printf(
        "%s: start-up from %s to first presented frame: median %.1f ms, max %.1f ms over %zu "
        "runs (< 150 ms: %s)\n",
        settings.prefix.c_str(), launchedFrom, Percentile(us, 0.5) / 1000,
        Percentile(us, 1.0) / 1000, us.size(),
        Verdict(!us.empty() && Percentile(us, 0.5) < 150'000));
    Figure("startup_ms", us.empty() ? -1 : Percentile(us, 0.5) / 1000);
    // Without the times of main() and the window there are no stages to break down, and the total
    // above is the whole report.
    if (stages[0].empty() || stages[4].empty()) return;
    std::printf(
        "%s: start-up medians from %s: main() %.1f ms, backend started %.1f ms, fonts ready "
        "%.1f ms, form created %.1f ms, window opened %.1f ms, first present %.1f ms (its frame "
        "composed in %.1f ms)\n",
        settings.prefix.c_str(), launchedFrom, Percentile(stages[0], 0.5) / 1000,
        Percentile(stages[1], 0.5) / 1000, Percentile(stages[2], 0.5) / 1000,
        Percentile(stages[3], 0.5) / 1000, Percentile(stages[4], 0.5) / 1000,
        Percentile(us, 0.5) / 1000, Percentile(stages[6], 0.5) / 1000);
    // Each stage's own share, the median of its differences run by run.
    const char* names[5] = {"start_main_ms", "start_backend_ms", "start_fonts_ms", "start_form_ms",
                            "start_window_ms"};
    // v[0] is the launch itself, so entry i + 1 less entry i is the time stage i took: main() at
    // 12,000 us and the backend at 20,000 give start_backend_ms 8. Taking the difference within
    // each run keeps slow and fast launches from being mixed, as subtracting two medians would.
    for (int i = 0; i < 5; ++i) {
        std::vector<std::int64_t> spans;
        for (const StartupStages& r : runs) {
            const std::int64_t v[6] = {0, r.mainUs, r.backendUs, r.fontsUs, r.formUs, r.windowUs};
            if (v[i] >= 0 && v[i + 1] >= 0) spans.push_back(v[i + 1] - v[i]);
        }
        if (!spans.empty()) Figure(names[i], static_cast<double>(Median(spans)) / 1000);
    }
    // The last step, from the open window to the first frame, is also taken run by run.
    std::vector<std::int64_t> toPresent;
    for (const StartupStages& r : runs) {
        if (r.windowUs >= 0 && r.firstFrameUs >= 0)
            toPresent.push_back(r.firstFrameUs - r.windowUs);
    }
    if (!toPresent.empty()) {
        Figure("start_present_ms", static_cast<double>(Median(toPresent)) / 1000);
    }
    if (!stages[6].empty())
        Figure("start_compose_ms", static_cast<double>(Median(stages[6])) / 1000);
}

void ReportFloor(const LoopSettings& settings, const char* floorName,
                 const std::vector<std::int64_t>& floorUs, const std::vector<StartupStages>& runs) {
    std::vector<std::int64_t> gameUs;
    for (const StartupStages& r : runs) {
        if (r.firstFrameUs >= 0) gameUs.push_back(r.firstFrameUs);
    }
    // Both medians are needed: an empty floor list would give 0 and be divided by below.
    if (floorUs.empty() || gameUs.empty()) {
        std::printf("%s: the floor (%s) could not be measured\n", settings.prefix.c_str(),
                    floorName);
        return;
    }
    const double floor = Percentile(floorUs, 0.5);
    // A floor of 20 ms and a game at 70 ms give 3.5, which is within the goal of 4.
    const double ratio = Percentile(gameUs, 0.5) / floor;
    std::printf(
        "%s: floor: %s from the fork to its picture shown: median %.1f ms over %zu runs, taken in "
        "turn with the game's; the game's first present is %.1fx it (within 4x: %s)\n",
        settings.prefix.c_str(), floorName, floor / 1000, floorUs.size(), ratio,
        Verdict(ratio <= 4.0));
    Figure("floor_ms", floor / 1000);
    Figure("startup_floor_ratio", ratio);
}

}  // namespace loopbench
