// The loop benchmark's driver for the Windows program, run under Wine by scripts/wine-bench.sh
// (`make bench`); Wine is not Windows, so the figures are indicative. Starts the program in fresh
// processes for the start-up figure (from process creation), then runs the phases of bench/loop
// with the process's CPU from GetProcessTimes and its other threads from a snapshot. It sends no
// keys: the phases that time key presses are left out. Where scripts/wine-bench.sh serves the
// virtual pad to the prefix (BLOCKFALL_VPAD_CONTROL names its control file, as a Unix path that
// Wine's drive Z: reaches), the controller's phases play it through XInput.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "bench/loop/LoopBench.h"
#include "framework/Errors.h"
// Last: <windows.h> defines macros that our names share.
#include <windows.h>

#include <tlhelp32.h>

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

    std::optional<loopbench::OtherThreads> OtherThreadsNow() const override {
        HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
        if (snapshot == INVALID_HANDLE_VALUE) return std::nullopt;
        loopbench::OtherThreads others;
        THREADENTRY32 entry{};
        entry.dwSize = sizeof entry;
        const DWORD process = GetCurrentProcessId();
        const DWORD self = GetCurrentThreadId();
        for (BOOL more = Thread32First(snapshot, &entry); more;
             more = Thread32Next(snapshot, &entry)) {
            if (entry.th32OwnerProcessID != process || entry.th32ThreadID == self) continue;
            ++others.count;
            HANDLE thread = OpenThread(THREAD_QUERY_LIMITED_INFORMATION, FALSE, entry.th32ThreadID);
            if (!thread) continue;
            FILETIME created, exited, kernel, user;
            if (GetThreadTimes(thread, &created, &exited, &kernel, &user)) {
                others.cpuUs += FileTimeUs(kernel) + FileTimeUs(user);
            }
            CloseHandle(thread);
        }
        CloseHandle(snapshot);
        return others;
    }

    // The pad is there from the start where the script serves one. XInput may not show it yet:
    // under Wine, a process's first read after another process that read it has ended (the
    // start-up runs') can take seconds. So the driver waits until XInput shows the pad, then
    // tells the window of a device change, as Windows does when one arrives, for the game to
    // read its slots again; the phases then wait for the game to have it.
    bool AttachPad(fw::Application&) override {
        if (ControlPath().empty()) return false;
        using GetState = DWORD(WINAPI*)(DWORD, void*);
        HMODULE xinput = LoadLibraryW(L"xinput1_4.dll");
        if (!xinput) xinput = LoadLibraryW(L"xinput9_1_0.dll");
        const auto getState = xinput ? reinterpret_cast<GetState>(reinterpret_cast<void*>(
                                           GetProcAddress(xinput, "XInputGetState")))
                                     : nullptr;
        if (!getState) return false;
        unsigned char state[16];
        const ULONGLONG deadline = GetTickCount64() + 30'000;
        while (getState(0, state) != ERROR_SUCCESS) {
            if (GetTickCount64() > deadline) return false;
            Sleep(50);
        }
        if (HWND window = FindWindowW(L"blockfall.TForm", nullptr)) {
            PostMessageW(window, WM_DEVICECHANGE, 0x0007 /* DBT_DEVNODES_CHANGED */, 0);
        }
        return true;
    }

    // XInput keeps only the state at each read, so a press and its release together would not
    // be seen: each press turns the d-pad over to the other side, a release of one direction and
    // a press of the other, which the next read sees. The presses come far apart enough that no
    // repeat falls between them.
    void PressPad(bool left) override { Control(left ? "hat x -1" : "hat x 1"); }

  private:
    static std::string ControlPath() {
        const char* path = std::getenv("BLOCKFALL_VPAD_CONTROL");
        return path && *path ? std::string("Z:") + path : std::string();
    }

    static void Control(const char* line) {
        std::ofstream control(ControlPath(), std::ios::binary);
        control << line << '\n';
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
