// The real message loop with the SDL backend and the steady clock, measured under X or under a
// Wayland compositor (run by scripts/loop-bench.sh inside its own Xvfb, and again inside weston
// nested in one, as part of `make bench`):
//   - start-up to the first presented frame, from the launch of a fresh process;
//   - idle CPU on the start screen and in pause;
//   - at 1 ms gravity: ticks delivered, frames presented, CPU, tick lateness;
//   - key press to presented frame, keys sent through XTest (under Wayland to the compositor's
//     window, which passes them on);
//   - the threads of the process besides the UI thread (graphics drivers start some under
//     Wayland) and the processor time they take.
// Besides the report, "figure <name> <value>" lines give the figures to the script's table.
// With --send-keys it only drives another process's window (scripts/leak-check.sh).
// Phases are driven by a timer of the loop itself, so everything stays on the one UI thread.
#include <SDL.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <dirent.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "framework/Application.h"
#include "framework/Clock.h"
#include "framework/Errors.h"
#include "framework/Keys.h"
#include "framework/TTimer.h"
#include "framework/Text.h"
#include "platforms/sdl/SdlBackend.h"
#include "rules/GameState.h"
#include "ui/Unit1.h"

namespace {

constexpr int kPhaseMs = 10'000;
constexpr int kFastLevel = 13;
constexpr int kStartupRuns = 7;

std::int64_t CpuUs() {
    rusage ru{};
    getrusage(RUSAGE_SELF, &ru);
    return (ru.ru_utime.tv_sec + ru.ru_stime.tv_sec) * 1'000'000LL + ru.ru_utime.tv_usec +
           ru.ru_stime.tv_usec;
}

double Percentile(std::vector<std::int64_t> v, double p) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    const auto i = static_cast<std::size_t>(p * static_cast<double>(v.size() - 1) + 0.5);
    return static_cast<double>(v[std::min(i, v.size() - 1)]);
}

const char* Verdict(bool ok) {
    return ok ? "goal met" : "GOAL MISSED";
}

void Figure(const char* name, double value) {
    std::printf("figure %s %.3f\n", name, value);
}

// The threads of this process other than the calling one, and the processor time they have
// used, from /proc.
struct OtherThreads {
    int count = 0;
    std::int64_t cpuUs = 0;
};

OtherThreads OtherThreadsNow() {
    OtherThreads t;
    const long self = static_cast<long>(gettid());
    DIR* dir = opendir("/proc/self/task");
    if (!dir) return t;
    const long ticksPerSecond = sysconf(_SC_CLK_TCK);
    while (const dirent* e = readdir(dir)) {
        if (e->d_name[0] == '.' || std::atol(e->d_name) == self) continue;
        ++t.count;
        const std::string path = std::string("/proc/self/task/") + e->d_name + "/stat";
        if (FILE* f = std::fopen(path.c_str(), "r")) {
            char line[1024] = {};
            if (std::fgets(line, sizeof line, f)) {
                // utime and stime follow the command name, 11 and 12 fields after its ')'.
                const char* p = std::strrchr(line, ')');
                unsigned long long utime = 0;
                unsigned long long stime = 0;
                if (p && std::sscanf(p + 2, "%*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %llu %llu",
                                     &utime, &stime) == 2) {
                    t.cpuUs +=
                        static_cast<std::int64_t>((utime + stime) * 1'000'000ULL /
                                                  static_cast<unsigned long long>(ticksPerSecond));
                }
            }
            std::fclose(f);
        }
    }
    closedir(dir);
    return t;
}

bool OnWayland() {
    const char* driver = SDL_GetCurrentVideoDriver();
    return driver && std::strcmp(driver, "wayland") == 0;
}

// Sends key presses to the X server as a keyboard would, through a connection of its own.
class XKeys {
  public:
    XKeys() : dpy_(XOpenDisplay(nullptr)) {
        if (!dpy_) throw fw::FatalError("loop bench: cannot open the X display");
    }
    ~XKeys() { XCloseDisplay(dpy_); }
    // Points into the window so that it has the keyboard (no window manager runs).
    void PointAt(int x, int y) {
        XTestFakeMotionEvent(dpy_, -1, x, y, CurrentTime);
        XSync(dpy_, False);
    }
    // Under Wayland: gives the compositor's window the keyboard (the compositor activated the
    // game as it mapped it) and sends its pointer to the bottom left corner, away from the game
    // and the panel's launchers.
    void FocusCompositor() {
        // The compositor's output is the one window shown on the X display.
        Window output = 0;
        Window root = DefaultRootWindow(dpy_), parent = 0, *children = nullptr;
        unsigned n = 0;
        if (XQueryTree(dpy_, root, &root, &parent, &children, &n)) {
            for (unsigned i = 0; i < n && !output; ++i) {
                XWindowAttributes a{};
                if (XGetWindowAttributes(dpy_, children[i], &a) && a.map_state == IsViewable) {
                    output = children[i];
                }
            }
            if (children) XFree(children);
        }
        if (!output) throw fw::FatalError("loop bench: no compositor window on the X display");
        XWindowAttributes wa{};
        XGetWindowAttributes(dpy_, output, &wa);
        XSetInputFocus(dpy_, output, RevertToParent, CurrentTime);
        XTestFakeMotionEvent(dpy_, -1, wa.x, wa.y + wa.height - 1, CurrentTime);
        XSync(dpy_, False);
    }
    void Press(KeySym sym) {
        const KeyCode code = XKeysymToKeycode(dpy_, sym);
        XTestFakeKeyEvent(dpy_, code, True, CurrentTime);
        XTestFakeKeyEvent(dpy_, code, False, CurrentTime);
        XFlush(dpy_);
    }

  private:
    Display* dpy_;
};

// The phases, each run from ticks of one conductor timer.
class LoopBench {
  public:
    LoopBench(fw::Application& app, fw::SteadyClock& clock) : app_(app), clock_(clock) {}

    void Run() {
        conductor_ = std::make_unique<fw::TTimer>(app_.Timers());
        conductor_->OnTimer = [this](fw::TObject*) { Step(); };
        // Gravity ticks are counted and their lateness kept, around the game's own handler.
        fw::TTimer* fall = Form1->ttm_fall;
        fall->OnTimer = [this, inner = std::move(fall->OnTimer)](fw::TObject* s) {
            if (measuringTicks_) {
                ++ticks_;
                lateness_.push_back(app_.Timers().lastLatenessUs());
            }
            inner(s);
        };
        lateness_.reserve(64 * 1024);
        const TForm1& f = *Form1;
        if (OnWayland()) {
            // The window is placed by the compositor once it shows its first frame.
            while (app_.GetStats().firstPresentUs < 0) {
                app_.PresentIfDirty();
                for (auto ev = app_.GetBackend().WaitEvent(20'000); ev;
                     ev = app_.GetBackend().WaitEvent(0)) {
                    app_.Handle(*ev);
                }
            }
            for (int i = 0; i < 20; ++i) {
                if (auto ev = app_.GetBackend().WaitEvent(10'000)) app_.Handle(*ev);
            }
            keys_.FocusCompositor();
        } else {
            keys_.PointAt(f.Left() + f.ClientWidth() / 2, f.Top() + f.ClientHeight() / 2);
        }
        std::printf("loop: video driver %s, display refresh %d Hz\n", SDL_GetCurrentVideoDriver(),
                    app_.GetBackend().RefreshHz());
        // Phase 1: the start screen, idle.
        BeginPhase(kPhaseMs);
        app_.Run();
    }

  private:
    void BeginPhase(int ms) {
        conductor_->SetEnabled(false);
        conductor_->SetInterval(static_cast<std::uint32_t>(ms));
        conductor_->SetEnabled(true);
        phaseStartUs_ = clock_.nowUs();
        phaseCpuUs_ = CpuUs();
        phaseOthersUs_ = OtherThreadsNow().cpuUs;
        framesAtStart_ = app_.GetStats().framesPresented;
        presentUsAtStart_ = app_.GetStats().presentTotalUs;
    }
    double PhaseSeconds() const {
        return static_cast<double>(clock_.nowUs() - phaseStartUs_) / 1e6;
    }
    // The part of the processor time that threads other than the UI thread took.
    double PhaseOthersPercent() const {
        return 100.0 * static_cast<double>(OtherThreadsNow().cpuUs - phaseOthersUs_) /
               static_cast<double>(clock_.nowUs() - phaseStartUs_);
    }
    void ReportThreads(const char* phase, const char* figure) {
        const OtherThreads t = OtherThreadsNow();
        const double pct = PhaseOthersPercent();
        std::printf("loop: %s: %d threads besides the UI thread, together %.3f %% of one core\n",
                    phase, t.count, pct);
        Figure("threads", t.count);
        Figure(figure, pct);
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
        Form1->current_level->SetCaption(fw::IntToStr(game.level));
        Form1->next_level->SetCaption(fw::IntToStr(game.levelGoal - game.levelLines));
    }
    void ReportKeys(const char* what, std::uint64_t measuredBefore, const char* figure) {
        const auto& st = app_.GetStats();
        std::vector<std::int64_t> v;
        for (std::uint64_t i = measuredBefore; i < st.keysMeasured; ++i) {
            v.push_back(st.keyLatencyUs[i % fw::Application::Stats::kLatencySamples]);
        }
        std::printf(
            "loop: key press to presented frame (%s): median %.2f ms, p99 %.2f ms over %zu"
            " keys\n",
            what, Percentile(v, 0.5) / 1000, Percentile(v, 0.99) / 1000, v.size());
        Figure(figure, v.empty() ? -1 : Percentile(v, 0.5) / 1000);
    }

    // One conductor tick: the end of a phase, or a key press within a key phase.
    void Step() {
        switch (phase_) {
            case 0: {  // the start screen was idle
                const double cpu = PhaseCpuPercent();
                std::printf(
                    "loop: idle CPU on the start screen over %.1f s: %.3f %% (< 0.5 %%: %s)\n",
                    PhaseSeconds(), cpu, Verdict(cpu < 0.5));
                Figure("idle_start_pct", cpu);
                ReportThreads("start screen", "threads_idle_pct");
                Key(fw::VK_RETURN);
                Key(fw::VK_ESCAPE);
                phase_ = 1;
                BeginPhase(kPhaseMs);
                break;
            }
            case 1: {  // paused
                const double cpu = PhaseCpuPercent();
                std::printf("loop: idle CPU in pause over %.1f s: %.3f %% (< 0.5 %%: %s)\n",
                            PhaseSeconds(), cpu, Verdict(cpu < 0.5));
                Figure("idle_pause_pct", cpu);
                Key(fw::VK_RETURN);  // a new game, at level 1
                phase_ = 2;
                keysBefore_ = app_.GetStats().keysMeasured;
                sent_ = 0;
                BeginPhase(100);
                break;
            }
            case 2:  // level 1: a key every 100 ms for 5 s
                if (sent_ < 50) {
                    keys_.Press(sent_++ % 2 == 0 ? XK_Left : XK_Right);
                    break;
                }
                ReportKeys("level 1", keysBefore_, "key_level1_ms");
                Key(fw::VK_RETURN);
                SetFastLevel();
                phase_ = 3;
                measuringTicks_ = true;
                ticks_ = 0;
                lateness_.clear();
                keysBefore_ = app_.GetStats().keysMeasured;
                sent_ = 0;
                BeginPhase(100);
                break;
            case 3: {  // 1 ms gravity, a key every 100 ms, for 10 s
                if (sent_ < kPhaseMs / 100 - 1) {
                    keys_.Press(sent_++ % 2 == 0 ? XK_Left : XK_Right);
                    break;
                }
                measuringTicks_ = false;
                const double secs = PhaseSeconds();
                const double cpu = PhaseCpuPercent();
                const double tps = static_cast<double>(ticks_) / secs;
                const double fps =
                    static_cast<double>(app_.GetStats().framesPresented - framesAtStart_) / secs;
                std::printf(
                    "loop: 1 ms gravity over %.1f s (game %s): %.0f ticks/s (>= 950: %s), "
                    "%.1f frames/s (display %d Hz: %s), CPU %.1f %% of one core "
                    "(< 15 %%: %s)\n",
                    secs, game.gameOn == 1 ? "running" : "OVER", tps, Verdict(tps >= 950), fps,
                    app_.GetBackend().RefreshHz(),
                    fps <= app_.GetBackend().RefreshHz() + 0.5 ? "not above" : "ABOVE", cpu,
                    Verdict(cpu < 15));
                std::printf(
                    "loop: tick lateness at 1 ms gravity: median %.0f us, p99 %.0f us, "
                    "max %.0f us over %zu ticks\n",
                    Percentile(lateness_, 0.5), Percentile(lateness_, 0.99),
                    Percentile(lateness_, 1.0), lateness_.size());
                const std::uint64_t frames = app_.GetStats().framesPresented - framesAtStart_;
                const auto late = std::count_if(lateness_.begin(), lateness_.end(),
                                                [](std::int64_t us) { return us >= 1000; });
                std::printf(
                    "loop: at 1 ms gravity %.0f periods/s went without a tick; %.1f %% of "
                    "ticks came a period or more late; a frame took %.2f ms to compose "
                    "and present (mean of %llu)\n",
                    1000.0 - tps,
                    100.0 * static_cast<double>(late) /
                        static_cast<double>(std::max<std::size_t>(1, lateness_.size())),
                    static_cast<double>(app_.GetStats().presentTotalUs - presentUsAtStart_) /
                        1000.0 / static_cast<double>(std::max<std::uint64_t>(1, frames)),
                    static_cast<unsigned long long>(frames));
                ReportKeys("1 ms gravity", keysBefore_, "key_1ms_ms");
                ReportThreads("at 1 ms gravity", "threads_1ms_pct");
                Figure("ticks_per_s", tps);
                Figure("cpu_1ms_pct", cpu);
                Figure("frames_per_s", fps);
                conductor_->SetEnabled(false);
                app_.Terminate();
                break;
            }
        }
    }

    fw::Application& app_;
    fw::SteadyClock& clock_;
    XKeys keys_;
    std::unique_ptr<fw::TTimer> conductor_;
    int phase_ = 0;
    std::int64_t phaseStartUs_ = 0;
    std::int64_t phaseCpuUs_ = 0;
    std::int64_t phaseOthersUs_ = 0;
    std::uint64_t framesAtStart_ = 0;
    std::int64_t presentUsAtStart_ = 0;
    std::uint64_t keysBefore_ = 0;
    int sent_ = 0;
    bool measuringTicks_ = false;
    std::uint64_t ticks_ = 0;
    std::vector<std::int64_t> lateness_;
};

// Waits for the top-level window titled `title`, points into it, sends the keys of `script`
// ("Return Left*3 pause:500 Space ..."; a word is an X keysym name, *n repeats it, pause:ms
// waits) a fixed time apart, then asks the window to close as a window manager would.
// Used by scripts/leak-check.sh to drive the real program.
int SendKeys(const char* title, const std::string& script) {
    Display* dpy = XOpenDisplay(nullptr);
    if (!dpy) return 1;
    Window target = 0;
    for (int tries = 0; tries < 1200 && !target; ++tries) {
        Window root = DefaultRootWindow(dpy), parent = 0, *children = nullptr;
        unsigned n = 0;
        if (XQueryTree(dpy, root, &root, &parent, &children, &n)) {
            for (unsigned i = 0; i < n && !target; ++i) {
                char* name = nullptr;
                if (XFetchName(dpy, children[i], &name) && name) {
                    if (std::strcmp(name, title) == 0) target = children[i];
                    XFree(name);
                }
            }
            if (children) XFree(children);
        }
        if (!target) usleep(100'000);
    }
    if (!target) {
        std::fprintf(stderr, "send-keys: no window \"%s\"\n", title);
        return 1;
    }
    usleep(500'000);
    XWindowAttributes wa{};
    XGetWindowAttributes(dpy, target, &wa);
    int x = 0, y = 0;
    Window child = 0;
    XTranslateCoordinates(dpy, target, DefaultRootWindow(dpy), wa.width / 2, wa.height / 2, &x, &y,
                          &child);
    XTestFakeMotionEvent(dpy, -1, x, y, CurrentTime);
    XSync(dpy, False);
    std::size_t pos = 0;
    while (pos < script.size()) {
        const std::size_t end = std::min(script.find(' ', pos), script.size());
        std::string word = script.substr(pos, end - pos);
        pos = end + 1;
        if (word.empty()) continue;
        if (word.rfind("pause:", 0) == 0) {
            usleep(static_cast<useconds_t>(std::atoi(word.c_str() + 6)) * 1000);
            continue;
        }
        int repeat = 1;
        if (const auto star = word.find('*'); star != std::string::npos) {
            repeat = std::atoi(word.c_str() + star + 1);
            word.resize(star);
        }
        const KeyCode code = XKeysymToKeycode(dpy, XStringToKeysym(word.c_str()));
        for (int i = 0; i < repeat; ++i) {
            XTestFakeKeyEvent(dpy, code, True, CurrentTime);
            XTestFakeKeyEvent(dpy, code, False, CurrentTime);
            XFlush(dpy);
            usleep(150'000);
        }
    }
    XEvent ev{};
    ev.xclient.type = ClientMessage;
    ev.xclient.window = target;
    ev.xclient.message_type = XInternAtom(dpy, "WM_PROTOCOLS", False);
    ev.xclient.format = 32;
    ev.xclient.data.l[0] = static_cast<long>(XInternAtom(dpy, "WM_DELETE_WINDOW", False));
    ev.xclient.data.l[1] = CurrentTime;
    XSendEvent(dpy, target, False, NoEventMask, &ev);
    XSync(dpy, False);
    XCloseDisplay(dpy);
    return 0;
}

// A child started by StartupRuns: opens the program's window as main() does and reports, in
// microseconds from its parent's fork, when main() began, when SDL had started, when the fonts
// were ready, when the window had been created and laid out, and when the first present ended.
int StartupChild(std::int64_t launchUs) {
    fw::SteadyClock clock;
    const std::int64_t mainUs = clock.nowUs();
    fw::Application app(std::make_unique<fw::SdlBackend>(), clock);
    const std::int64_t sdlUs = clock.nowUs();
    app.Initialize();
    const std::int64_t fontUs = clock.nowUs();
    app.CreateForm(Form1);
    const std::int64_t formUs = clock.nowUs();
    fw::TTimer done(app.Timers());
    done.SetInterval(1);
    done.OnTimer = [&](fw::TObject*) {
        if (app.GetStats().firstPresentUs >= 0) app.Terminate();
    };
    done.SetEnabled(true);
    app.Run();
    std::printf("%lld %lld %lld %lld %lld\n", static_cast<long long>(mainUs - launchUs),
                static_cast<long long>(sdlUs - launchUs), static_cast<long long>(fontUs - launchUs),
                static_cast<long long>(formUs - launchUs),
                static_cast<long long>(app.GetStats().firstPresentUs - launchUs));
    return 0;
}

void StartupRuns(const char* self) {
    std::vector<std::int64_t> phases[5];
    for (int run = 0; run < kStartupRuns; ++run) {
        int out[2];
        if (pipe(out) != 0) return;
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
        long long v[5];
        if (n > 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0 &&
            std::sscanf(buf, "%lld %lld %lld %lld %lld", &v[0], &v[1], &v[2], &v[3], &v[4]) == 5) {
            for (int i = 0; i < 5; ++i) phases[i].push_back(v[i]);
        }
    }
    const std::vector<std::int64_t>& us = phases[4];
    std::printf(
        "loop: start-up to first presented frame: median %.1f ms, max %.1f ms over %zu "
        "runs (< 150 ms: %s)\n",
        Percentile(us, 0.5) / 1000, Percentile(us, 1.0) / 1000, us.size(),
        Verdict(!us.empty() && Percentile(us, 0.5) < 150'000));
    Figure("startup_ms", us.empty() ? -1 : Percentile(us, 0.5) / 1000);
    std::printf(
        "loop: start-up medians from the fork: main() %.1f ms, SDL started %.1f ms, fonts "
        "ready %.1f ms, window created and laid out %.1f ms, first present %.1f ms\n",
        Percentile(phases[0], 0.5) / 1000, Percentile(phases[1], 0.5) / 1000,
        Percentile(phases[2], 0.5) / 1000, Percentile(phases[3], 0.5) / 1000,
        Percentile(us, 0.5) / 1000);
}

}  // namespace

int main(int argc, char** argv) {
    try {
        if (argc == 4 && std::strcmp(argv[1], "--send-keys") == 0)
            return SendKeys(argv[2], argv[3]);
        if (argc == 3 && std::strcmp(argv[1], "--startup-child") == 0) {
            return StartupChild(std::atoll(argv[2]));
        }
        std::setvbuf(stdout, nullptr, _IOLBF, 0);
        StartupRuns("/proc/self/exe");
        fw::SteadyClock clock;
        fw::Application app(std::make_unique<fw::SdlBackend>(), clock);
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
