// The loop benchmark's driver for the Windows program, run under Wine by scripts/wine-bench.sh
// (`make bench`); Wine is not Windows, so the figures are indicative. Starts the program in fresh
// processes for the start-up figure (from process creation), then runs the phases of bench/loop
// with the process's CPU from GetProcessTimes. It sends no keys: the phases that time key
// presses are left out.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "bench/loop/LoopBench.h"
#include "framework/Errors.h"
// Last: <windows.h> defines macros that our names share.
#include <windows.h>

namespace {

constexpr int kPhaseMs = 5'000;
constexpr int kStartupRuns = 5;

std::int64_t FileTimeUs(const FILETIME& t) {
    ULARGE_INTEGER v;
    v.LowPart = t.dwLowDateTime;
    v.HighPart = t.dwHighDateTime;
    return static_cast<std::int64_t>(v.QuadPart / 10);
}

// Microseconds since this process was created, on the system clock.
std::int64_t SinceCreationUs() {
    FILETIME created, exited, kernel, user, now;
    GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user);
    GetSystemTimePreciseAsFileTime(&now);
    return FileTimeUs(now) - FileTimeUs(created);
}

class Win32Probe final : public loopbench::PlatformProbe {
  public:
    std::int64_t ProcessCpuUs() const override {
        FILETIME created, exited, kernel, user;
        GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user);
        return FileTimeUs(kernel) + FileTimeUs(user);
    }
};

// A child started by StartupRuns ends once its first frame is presented, with exit code the
// time from its creation to then, in units of 100 us.
int StartupChild() {
    const auto stages = loopbench::OpenToFirstFrame(SinceCreationUs);
    return static_cast<int>(stages.firstFrameUs / 100);
}

std::vector<loopbench::StartupStages> StartupRuns() {
    wchar_t self[MAX_PATH];
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    const std::wstring command = L"\"" + std::wstring(self) + L"\" --startup-child";
    std::vector<loopbench::StartupStages> runs;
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
        loopbench::StartupStages stages;
        stages.firstFrameUs = static_cast<std::int64_t>(code) * 100;
        runs.push_back(stages);
    }
    return runs;
}

}  // namespace

int main(int argc, char** argv) {
    fw::SetProgramName("blockfall");
    try {
        if (argc == 2 && std::strcmp(argv[1], "--startup-child") == 0) return StartupChild();
        std::setvbuf(stdout, nullptr, _IONBF, 0);
        loopbench::LoopSettings settings;
        settings.prefix = "wine loop";
        settings.phaseMs = kPhaseMs;
        loopbench::ReportStartup(settings, "process creation", StartupRuns());
        Win32Probe probe;
        loopbench::RunLoopPhases(settings, probe);
        return 0;
    } catch (const fw::FatalError& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
}
