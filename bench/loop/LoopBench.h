#pragma once
// The real message loop of the program, measured the same way on every platform: the phases,
// the figures taken in them and the report are here; a platform's driver (in its own folder,
// platforms/<name>/bench/) only starts the program and reads what the framework cannot: the
// processor time, the other threads, and key presses sent as a keyboard sends them.
//
// The report has lines for people ("<prefix>: ...") and, for scripts/loop-bench.sh's table,
// "figure <name> <value>" lines.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace fw {
class Application;
}

namespace loopbench {

// Threads of the process besides the UI thread, and the processor time they have used.
struct OtherThreads {
    int count = 0;
    std::int64_t cpuUs = 0;
};

// What only the platform can read or do.
class PlatformProbe {
  public:
    virtual ~PlatformProbe() = default;
    // The processor time the whole process has used so far, in microseconds.
    virtual std::int64_t ProcessCpuUs() const = 0;
    // The other threads now; nothing where the platform cannot tell.
    virtual std::optional<OtherThreads> OtherThreadsNow() const { return std::nullopt; }
    // What the window is shown on ("video driver x11"); empty for nothing to say.
    virtual std::string DisplayName() const { return {}; }
    // Called once the window is shown: makes it the window that typed keys reach. False where
    // the platform sends no keys; the phases that time key presses are then left out.
    virtual bool PrepareKeys(fw::Application& /*app*/) { return false; }
    // Presses and releases the left (or else the right) arrow key.
    virtual void PressArrow(bool /*left*/) {}
    // Attaches a controller through the platform's own controller path (a virtual pad), once
    // the key phases are done. False where the platform has none; the controller's phases are
    // then left out. The phases wait for the application to see it (Pads::Attached).
    virtual bool AttachPad(fw::Application& /*app*/) { return false; }
    // Presses and releases the attached controller's d-pad left (or else right).
    virtual void PressPad(bool /*left*/) {}
};

struct LoopSettings {
    // Starts every line of the report: "loop", "wine loop".
    std::string prefix = "loop";
    // The length of each idle phase and of the phase at 1 ms gravity.
    int phaseMs = 10'000;
};

// Opens the program's window on this platform (fw::MakePlatformBackend) and measures, in its
// own loop and on its one UI thread: idle CPU on the start screen and in pause; key press to
// presented frame at level 1 (where keys can be sent); where a controller can be attached, idle
// CPU in pause with it attached and untouched, and its press to presented frame at level 1; and
// at 1 ms gravity: ticks delivered, frames presented, CPU, tick lateness, key press to
// presented frame. Returns once done.
void RunLoopPhases(const LoopSettings& settings, PlatformProbe& probe);

// The moments of a start-up, in microseconds from the launch of the process (-1: not known):
// main() begun, the platform's backend started, fonts ready, the form created (its start-up
// painting done), its window opened, the first frame presented; and how long the composing of
// that first frame took, and the size of the window's client area.
struct StartupStages {
    std::int64_t mainUs = -1;
    std::int64_t backendUs = -1;
    std::int64_t fontsUs = -1;
    std::int64_t formUs = -1;
    std::int64_t windowUs = -1;
    std::int64_t firstFrameUs = -1;
    std::int64_t composeUs = -1;
    int clientWidth = -1;
    int clientHeight = -1;
};

// In a freshly launched process: opens the program's window as main() does and runs its loop
// until the first frame is presented. `sinceLaunchUs` reads the time since the launch.
StartupStages OpenToFirstFrame(const std::function<std::int64_t()>& sinceLaunchUs);

// The stages as numbers on one line, for a child to hand them to its parent, and back.
std::string StagesLine(const StartupStages& s);
std::optional<StartupStages> ParseStagesLine(const std::string& line);

// Prints the start-up figures of several launches: the median and the maximum time to the first
// frame, and the median of each stage where the platform could read them. `launchedFrom` says
// where the times start ("the fork", "process creation").
void ReportStartup(const LoopSettings& settings, const char* launchedFrom,
                   const std::vector<StartupStages>& runs);

// Prints the floor beside the start-up: the median time a minimal program of the display's own
// client library (`floorName`) takes from its launch to showing a picture of the window's size,
// measured in turn with `runs`, and the game's median first present as a multiple of it.
void ReportFloor(const LoopSettings& settings, const char* floorName,
                 const std::vector<std::int64_t>& floorUs, const std::vector<StartupStages>& runs);

}  // namespace loopbench
