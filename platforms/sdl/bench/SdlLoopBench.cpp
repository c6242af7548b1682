// The loop benchmark's driver for SDL under X or under a Wayland compositor (run by
// scripts/loop-bench.sh inside its own Xvfb, and again inside weston nested in one, as part of
// `make bench`): starts the program in fresh processes for the start-up figures, then runs the
// phases of bench/loop with the process's CPU from getrusage, its other threads from /proc (the
// graphics drivers start some under Wayland), and keys sent through XTest (under Wayland to the
// compositor's window, which passes them on).
// With --send-keys it only drives another process's window (scripts/leak-check.sh).
#include <SDL.h>
#include <X11/keysym.h>
#include <dirent.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bench/loop/LoopBench.h"
#include "framework/Application.h"
#include "framework/Clock.h"
#include "framework/Errors.h"
#include "framework/Platform.h"
#include "platforms/sdl/bench/XTestKeys.h"
#include "ui/Unit1.h"

namespace {

constexpr int kStartupRuns = 7;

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
        return std::string("video driver ") + SDL_GetCurrentVideoDriver();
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

  private:
    static bool OnWayland() {
        const char* driver = SDL_GetCurrentVideoDriver();
        return driver && std::strcmp(driver, "wayland") == 0;
    }

    sdlbench::XTestKeys keys_;
};

// Launches `self` with --startup-child `kStartupRuns` times; each child reports its stages,
// timed from its fork, on a pipe.
std::vector<loopbench::StartupStages> StartupRuns(const char* self) {
    std::vector<loopbench::StartupStages> runs;
    for (int run = 0; run < kStartupRuns; ++run) {
        int out[2];
        if (pipe(out) != 0) break;
        const std::int64_t launch = fw::SteadyClock().nowUs();
        const pid_t pid = fork();
        if (pid == 0) {
            dup2(out[1], STDOUT_FILENO);
            close(out[0]);
            close(out[1]);
            const std::string arg = std::to_string(launch);
            execl(self, self, "--startup-child", arg.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        close(out[1]);
        char buf[160] = {};
        const ssize_t n = read(out[0], buf, sizeof buf - 1);
        close(out[0]);
        int status = 0;
        waitpid(pid, &status, 0);
        if (n <= 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0) continue;
        if (const auto stages = loopbench::ParseStagesLine(buf)) runs.push_back(*stages);
    }
    return runs;
}

}  // namespace

int main(int argc, char** argv) {
    fw::SetProgramName("blockfall");
    try {
        if (argc == 4 && std::strcmp(argv[1], "--send-keys") == 0) {
            return sdlbench::SendKeyScript(argv[2], argv[3]);
        }
        if (argc == 3 && std::strcmp(argv[1], "--startup-child") == 0) {
            const std::int64_t launch = std::atoll(argv[2]);
            const auto stages = loopbench::OpenToFirstFrame(
                [launch] { return fw::SteadyClock().nowUs() - launch; });
            std::printf("%s\n", loopbench::StagesLine(stages).c_str());
            return 0;
        }
        std::setvbuf(stdout, nullptr, _IOLBF, 0);
        const loopbench::LoopSettings settings;
        loopbench::ReportStartup(settings, "the fork", StartupRuns("/proc/self/exe"));
        SdlProbe probe;
        loopbench::RunLoopPhases(settings, probe);
        return 0;
    } catch (const fw::FatalError& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
}
