#include "harness/ChildProcess.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

extern char** environ;

namespace e2e {
namespace {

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
        const std::string name = entry.substr(0, entry.find('='));
        if (!changes.contains(name)) env.push_back(entry);
    }
    for (const auto& [name, value] : changes) {
        if (value) env.push_back(name + "=" + *value);
    }
    return env;
}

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

TempFile::TempFile(const std::string& stem) {
    const char* dir = std::getenv("TMPDIR");
    std::string pattern = std::string(dir && *dir ? dir : "/tmp") + "/" + stem + "-XXXXXX";
    const int fd = mkstemp(pattern.data());
    if (fd < 0) throw SystemError("cannot create a temporary file " + pattern);
    close(fd);
    path_ = pattern;
}

TempFile::~TempFile() {
    unlink(path_.c_str());
}

std::string TempFile::Read() const {
    std::ifstream in(path_, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

ChildProcess::ChildProcess(const Options& options) {
    // Everything the child needs is prepared before the fork: between fork and exec only
    // async-signal-safe calls are made.
    std::vector<std::string> argStrings{options.program};
    argStrings.insert(argStrings.end(), options.args.begin(), options.args.end());
    std::vector<std::string> envStrings = BuildEnvironment(options.env);
    std::vector<char*> argv = PointersTo(argStrings);
    std::vector<char*> envp = PointersTo(envStrings);

    const int in = open("/dev/null", O_RDONLY | O_CLOEXEC);
    const int out =
        open(options.stdoutPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    const int err =
        open(options.stderrPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (in < 0 || out < 0 || err < 0) {
        const int saved = errno;
        for (int fd : {in, out, err}) {
            if (fd >= 0) close(fd);
        }
        errno = saved;
        throw SystemError("cannot open the standard streams for " + options.program);
    }

    pid_ = fork();
    if (pid_ == 0) {
        dup2(in, 0);
        dup2(out, 1);
        dup2(err, 2);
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
        for (int fd = firstToClose; fd < 1024; ++fd) close(fd);
        execve(options.program.c_str(), argv.data(), envp.data());
        _exit(127);
    }
    const int forkErrno = errno;
    close(in);
    close(out);
    close(err);
    if (pid_ < 0) {
        errno = forkErrno;
        throw SystemError("cannot start " + options.program);
    }
}

ChildProcess::~ChildProcess() {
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
    if (r == pid_) status_ = FromWaitStatus(status);
    return status_;
}

std::optional<ExitStatus> ChildProcess::WaitFor(std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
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
    while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
    status_ = FromWaitStatus(status);
    return *status_;
}

}  // namespace e2e
