/*
 * Starts a program with fork and exec, watches it and reaps it exactly once. The constructor
 * prepares argument, environment and stream descriptors, and the child wires them up before
 * execve. Poll is the non-blocking reaper that stores the end status in status_; WaitFor repeats
 * it, and Signal and Stop go through it first. Once status_ is set, the process id is no longer
 * signalled or waited for, since the system may have given it to another process.
 */
#include "harness/ChildProcess.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <sstream>
#include <stdexcept>
#include <thread>

extern char** environ;

namespace e2e {
namespace {

// Reads errno when called, so a caller that does other work after the failure must save errno and
// restore it first.
std::runtime_error SystemError(const std::string& what) {
    return std::runtime_error(what + ": " + std::strerror(errno));
}

ExitStatus FromWaitStatus(int status) {
    ExitStatus s;
    if (WIFEXITED(status)) {
        s.exited = true;
        s.code = WEXITSTATUS(status);
    } else if (WIFSIGNALED(status)) {
        s.signal = WTERMSIG(status);
    }
    return s;
}

std::vector<std::string> BuildEnvironment(
    const std::map<std::string, std::optional<std::string>>& changes) {
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        const std::string entry(*e);
        // An entry without '=' makes find return npos, so the whole entry counts as the name.
        const std::string name = entry.substr(0, entry.find('='));
        // Changed names are left out here and added back below only with a value: with DISPLAY set
        // to ":5", an inherited "DISPLAY=:0" is dropped and "DISPLAY=:5" appended, so the name
        // never appears twice.
        if (!changes.contains(name)) env.push_back(entry);
    }
    for (const auto& [name, value] : changes) {
        if (value) env.push_back(name + "=" + *value);
    }
    return env;
}

// The pointers refer into `strings`, which must outlive the result and stay unmodified; the
// closing nullptr is the end mark execve expects.
std::vector<char*> PointersTo(std::vector<std::string>& strings) {
    std::vector<char*> p;
    for (std::string& s : strings) p.push_back(s.data());
    p.push_back(nullptr);
    return p;
}

}  // namespace

std::string ExitStatus::Describe() const {
    std::ostringstream out;
    if (exited) {
        out << "exited with code " << code;
    } else {
        out << "killed by signal " << signal << " (" << strsignal(signal) << ")";
    }
    return out.str();
}

ChildProcess::ChildProcess(const Options& options) {
    // Everything the child needs is prepared before the fork: between fork and exec only
    // async-signal-safe calls are made.
    std::vector<std::string> argStrings{options.program};
    argStrings.insert(argStrings.end(), options.args.begin(), options.args.end());
    std::vector<std::string> envStrings = BuildEnvironment(options.env);
    std::vector<char*> argv = PointersTo(argStrings);
    std::vector<char*> envp = PointersTo(envStrings);

    // An empty path: the child writes where this process does (descriptor -1, kept below).
    const auto openOutput = [](const std::string& path) {
        return path.empty() ? -1
                            : open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    };
    const int in = open("/dev/null", O_RDONLY | O_CLOEXEC);
    const int out = openOutput(options.stdoutPath);
    const int err = openOutput(options.stderrPath);
    if (in < 0 || (out < 0 && !options.stdoutPath.empty()) ||
        (err < 0 && !options.stderrPath.empty())) {
        // close may overwrite errno, and the message should give the reason open failed.
        const int saved = errno;
        for (int fd : {in, out, err}) {
            if (fd >= 0) close(fd);
        }
        errno = saved;
        throw SystemError("cannot open the standard streams for " + options.program);
    }

    const pid_t parent = getpid();
    pid_ = fork();
    if (pid_ == 0) {
        // Ended with this process, should it die without ending the child; a parent that died
        // before the request took hold is seen as a new parent.
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (getppid() != parent) _exit(127);
        dup2(in, 0);
        // The copy dup2 makes does not inherit close-on-exec, so it survives execve while the
        // original is closed.
        if (out >= 0) dup2(out, 1);
        if (err >= 0) dup2(err, 2);
        int firstToClose = 3;
        if (options.passFd >= 0) {
            // dup2 onto itself keeps close-on-exec: a descriptor that already is 3 is kept so.
            if (options.passFd == 3) {
                fcntl(3, F_SETFD, 0);
            } else {
                dup2(options.passFd, 3);
            }
            firstToClose = 4;
        }
        close_range(static_cast<unsigned>(firstToClose), ~0u, 0);
        execve(options.program.c_str(), argv.data(), envp.data());
        // Reached only when execve fails; the parent sees exit code 127. _exit skips the exit
        // handlers and stdio buffers copied from the parent.
        _exit(127);
    }
    const int forkErrno = errno;
    for (int fd : {in, out, err}) {
        if (fd >= 0) close(fd);
    }
    if (pid_ < 0) {
        errno = forkErrno;
        throw SystemError("cannot start " + options.program);
    }
}

ChildProcess::~ChildProcess() {
    // A child that ended but was never polled is still a zombie holding its id, so the kill below
    // cannot hit another process.
    if (pid_ <= 0 || status_) return;
    kill(pid_, SIGKILL);
    int status = 0;
    while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
}

std::optional<ExitStatus> ChildProcess::Poll() {
    if (status_) return status_;
    int status = 0;
    const pid_t r = waitpid(pid_, &status, WNOHANG);
    // With WNOHANG, waitpid returns 0 while the child runs, which leaves status_ empty.
    if (r == pid_) status_ = FromWaitStatus(status);
    return status_;
}

std::optional<ExitStatus> ChildProcess::WaitFor(std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        // Polling comes before the deadline check, so even a zero timeout looks once.
        if (auto s = Poll()) return s;
        if (std::chrono::steady_clock::now() >= deadline) return std::nullopt;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

void ChildProcess::Signal(int sig) {
    if (!Poll()) kill(pid_, sig);
}

ExitStatus ChildProcess::Stop(std::chrono::milliseconds grace) {
    Signal(SIGTERM);
    if (auto s = WaitFor(grace)) return *s;
    Signal(SIGKILL);
    int status = 0;
    // SIGKILL cannot be caught or ignored, so this wait has no time limit; only an interrupted
    // call is repeated.
    while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
    status_ = FromWaitStatus(status);
    return *status_;
}

}  // namespace e2e
