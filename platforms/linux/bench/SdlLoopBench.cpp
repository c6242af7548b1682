// The loop benchmark's driver for SDL under X or under a Wayland compositor (run by
// scripts/loop-bench.sh inside its own Xvfb, and again inside weston nested in one, as part of
// `make bench`): starts the program in fresh processes for the start-up figures, in turn with
// the floor program of the display (bench/floor) to measure them against, then runs the
// phases of bench/loop with the process's CPU from getrusage, its other threads from /proc (the
// graphics drivers start some under Wayland), and keys sent through XTest (under Wayland to the
// compositor's window, which passes them on). Where a private udev can be made (as root), the
// phases run in one (tools/vpad/PrivateUdev.h), where the controller's phases plug in a virtual
// pad (tools/vpad) mid-run, found through udev as a real one is, and press its d-pad.
// With --startup it takes only the start-up figures.
#include <SDL.h>
#include <X11/keysym.h>
#include <dirent.h>
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "bench/loop/LoopBench.h"
#include "framework/Application.h"
#include "framework/Clock.h"
#include "framework/Errors.h"
#include "framework/Platform.h"
#include "harness/ChildProcess.h"
#ifdef BLOCKFALL_BENCH_PAD
#include "harness/VirtualPad.h"
#include "vpad/PrivateUdev.h"
#endif
#include "platforms/linux/DisplayChoice.h"
#include "platforms/linux/bench/XTestKeys.h"
#include "ui/Unit1.h"

namespace {

constexpr int kStartupRuns = 11;
// How long one launched start-up may take before it counts as failed; only bounds a hung run.
constexpr auto kLaunchPatience = std::chrono::minutes(1);

std::int64_t ThreadsCpuUsFromStat(const std::string& path, long ticksPerSecond) {
    FILE* f = std::fopen(path.c_str(), "r");
    if (!f) return 0;
    std::int64_t us = 0;
    char line[1024] = {};
    if (std::fgets(line, sizeof line, f)) {
        // utime and stime follow the command name, 11 and 12 fields after its ')'.
        const char* p = std::strrchr(line, ')');
        unsigned long long utime = 0;
        unsigned long long stime = 0;
        if (p && std::sscanf(p + 2, "%*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %llu %llu", &utime,
                             &stime) == 2) {
            us = static_cast<std::int64_t>((utime + stime) * 1'000'000ULL /
                                           static_cast<unsigned long long>(ticksPerSecond));
        }
    }
    std::fclose(f);
    return us;
}

class SdlProbe final : public loopbench::PlatformProbe {
  public:
    std::int64_t ProcessCpuUs() const override {
        rusage ru{};
        getrusage(RUSAGE_SELF, &ru);
        return (ru.ru_utime.tv_sec + ru.ru_stime.tv_sec) * 1'000'000LL + ru.ru_utime.tv_usec +
               ru.ru_stime.tv_usec;
    }

    // The threads of this process other than the calling one, from /proc.
    std::optional<loopbench::OtherThreads> OtherThreadsNow() const override {
        loopbench::OtherThreads t;
        const long self = static_cast<long>(gettid());
        DIR* dir = opendir("/proc/self/task");
        if (!dir) return t;
        const long ticksPerSecond = sysconf(_SC_CLK_TCK);
        while (const dirent* e = readdir(dir)) {
            if (e->d_name[0] == '.' || std::atol(e->d_name) == self) continue;
            ++t.count;
            t.cpuUs += ThreadsCpuUsFromStat(std::string("/proc/self/task/") + e->d_name + "/stat",
                                            ticksPerSecond);
        }
        closedir(dir);
        return t;
    }

    std::string DisplayName() const override {
        if (OnWayland()) return "the game's own Wayland window";
        const char* driver = SDL_GetCurrentVideoDriver();
        return std::string("video driver ") + (driver ? driver : "none");
    }

    bool PrepareKeys(fw::Application& app) override {
        if (OnWayland()) {
            // The window is placed by the compositor once it shows its first frame.
            while (app.GetStats().firstPresentUs < 0) {
                app.PresentIfDirty();
                for (auto ev = app.GetBackend().WaitEvent(20'000); ev;
                     ev = app.GetBackend().WaitEvent(0)) {
                    app.Handle(*ev);
                }
            }
            for (int i = 0; i < 20; ++i) {
                if (auto ev = app.GetBackend().WaitEvent(10'000)) app.Handle(*ev);
            }
            keys_.FocusCompositor();
        } else {
            const TForm1& f = *Form1;
            keys_.PointAt(f.Left() + f.ClientWidth() / 2, f.Top() + f.ClientHeight() / 2);
        }
        return true;
    }

    void PressArrow(bool left) override { keys_.Press(left ? XK_Left : XK_Right); }
#ifdef BLOCKFALL_BENCH_PAD
    // A virtual pad plugged in while the game runs, which udev announces; only in a private
    // udev (main enters one).
    bool AttachPad(fw::Application&) override {
        if (!vpad::InPrivateUdev() || e2e::VirtualPad::Unavailable()) return false;
        pad_ = std::make_unique<e2e::VirtualPad>();
        return true;
    }
    void PressPad(bool left) override {
        pad_->SetDpad(left ? -1 : 1, 0);
        pad_->SetDpad(0, 0);
    }
#endif

  private:
    // Under Wayland the window is the game's own, without SDL's video.
    static bool OnWayland() {
        const char* driver = SDL_GetCurrentVideoDriver();
        return !driver;
    }

    sdlbench::XTestKeys keys_;
#ifdef BLOCKFALL_BENCH_PAD
    std::unique_ptr<e2e::VirtualPad> pad_;
#endif
};

// Starts `argv` with its standard output in a file and returns the first line it writes, or
// nothing if it fails. The launch time on the steady clock is put in for the argument "@".
std::optional<std::string> LaunchedLine(std::vector<std::string> argv) {
    const e2e::TempFile out("blockfall-startup");
    const std::int64_t launch = fw::SteadyClock().nowUs();
    for (std::string& a : argv) {
        if (a == "@") a = std::to_string(launch);
    }
    e2e::ChildProcess::Options o;
    o.program = argv[0];
    o.args.assign(argv.begin() + 1, argv.end());
    o.stdoutPath = out.Path();
    o.stderrPath = "";  // the bench's own: a failing start says why
    std::optional<e2e::ExitStatus> status;
    try {
        status = e2e::ChildProcess(o).WaitFor(kLaunchPatience);
    } catch (const std::exception&) {
        return std::nullopt;
    }
    std::string line = out.Read();
    if (!status || !status->ExitedWith(0) || line.empty()) return std::nullopt;
    return line;
}

// The game's own choice of display server (MakePlatformBackend's first).
bool WaylandChosen() {
    const fw::DisplayPlan plan = fw::PlanDisplayServers(fw::DisplaySettingsOfEnvironment());
    return !plan.servers.empty() && plan.servers.front() == fw::DisplayServer::Wayland;
}

struct StartupFigures {
    std::vector<loopbench::StartupStages> game;
    std::vector<std::int64_t> floor;
    const char* floorName = "";
};

// Launches the game's start-up (this program with --startup-child) and the floor program of
// the display in turn, `kStartupRuns` times each, so that both meet the same state of the
// machine; each reports its times from its fork on its standard output. A first launch of the game,
// not counted, gives the window's size and warms the caches as a player's desktop has them.
StartupFigures StartupRuns() {
    const std::string self = "/proc/self/exe";
    char path[4096] = {};
    const ssize_t n = readlink(self.c_str(), path, sizeof path - 1);
    std::string dir = n > 0 ? std::string(path, static_cast<std::size_t>(n)) : std::string();
    dir = dir.substr(0, dir.rfind('/') + 1);
    StartupFigures figures;
    const bool wayland = WaylandChosen();
    figures.floorName = wayland ? "a minimal wayland-client program" : "a minimal Xlib program";
    const std::string floorProgram =
        dir + (wayland ? "blockfall_floor_wayland" : "blockfall_floor_xlib");

    const std::vector<std::string> game{self, "--startup-child", "@"};
    std::optional<loopbench::StartupStages> first;
    if (const auto line = LaunchedLine(game)) first = loopbench::ParseStagesLine(*line);
    if (!first) return figures;
    const std::string width = std::to_string(first->clientWidth);
    const std::string height = std::to_string(first->clientHeight);
    for (int run = 0; run < kStartupRuns; ++run) {
        if (const auto line = LaunchedLine({floorProgram, "@", width, height})) {
            figures.floor.push_back(std::atoll(line->c_str()));
        }
        if (const auto line = LaunchedLine(game)) {
            if (const auto stages = loopbench::ParseStagesLine(*line)) {
                figures.game.push_back(*stages);
            }
        }
    }
    return figures;
}

}  // namespace

int main(int argc, char** argv) {
    fw::SetProgramName("blockfall");
    try {
        if (argc == 3 && std::strcmp(argv[1], "--startup-child") == 0) {
            const std::int64_t launch = std::atoll(argv[2]);
            const auto stages = loopbench::OpenToFirstFrame(
                [launch] { return fw::SteadyClock().nowUs() - launch; });
            std::printf("%s\n", loopbench::StagesLine(stages).c_str());
            return 0;
        }
        std::setvbuf(stdout, nullptr, _IOLBF, 0);
        const loopbench::LoopSettings settings;
        const StartupFigures startup = StartupRuns();
        loopbench::ReportStartup(settings, "the fork", startup.game);
        loopbench::ReportFloor(settings, startup.floorName, startup.floor, startup.game);
        if (argc == 2 && std::strcmp(argv[1], "--startup") == 0) return 0;
#ifdef BLOCKFALL_BENCH_PAD
        // After the start-up runs, which are measured as a player's desktop has them.
        if (const auto why = vpad::EnterPrivateUdev()) {
            std::printf("loop: no private udev (%s): no controller figures\n", why->c_str());
        }
#endif
        SdlProbe probe;
        loopbench::RunLoopPhases(settings, probe);
        return 0;
    } catch (const fw::FatalError& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
}
