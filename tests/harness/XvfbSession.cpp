#include "harness/XvfbSession.h"

#include <X11/Xlib.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <charconv>
#include <chrono>
#include <stdexcept>
#include <string>

namespace e2e {
namespace {

constexpr auto kStartTimeout = std::chrono::seconds(15);
constexpr auto kStopGrace = std::chrono::seconds(5);

bool Exists(const std::string& path) {
    return access(path.c_str(), F_OK) == 0;
}

bool DisplayInUse(int n) {
    const std::string number = std::to_string(n);
    return Exists("/tmp/.X11-unix/X" + number) || Exists("/tmp/.X" + number + "-lock");
}

// Reads what Xvfb writes on its -displayfd descriptor, waiting at most until `deadline`.
// Xvfb writes the display number there once it accepts connections; end of file means it
// ended without getting ready.
std::string ReadReadyLine(int fd, std::chrono::steady_clock::time_point deadline) {
    std::string text;
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) return text;
        pollfd p{fd, POLLIN, 0};
        const int r = poll(&p, 1, static_cast<int>(left.count()));
        if (r < 0) continue;
        if (r == 0) return text;
        char buf[32];
        const ssize_t got = read(fd, buf, sizeof buf);
        if (got <= 0) return text;
        text.append(buf, static_cast<std::size_t>(got));
        if (text.find('\n') != std::string::npos) return text;
    }
}

}  // namespace

std::string DisplayNameOf(int n) {
    std::string name(":");
    name += std::to_string(n);
    return name;
}

int FindUnusedDisplayNumber(int first) {
    for (int n = first; n < first + 1000; ++n) {
        if (!DisplayInUse(n)) return n;
    }
    throw std::runtime_error("no unused X display number from " + std::to_string(first));
}

XvfbSession::XvfbSession(int screenWidth, int screenHeight) {
    int ready[2];
    if (pipe2(ready, O_CLOEXEC) != 0) throw std::runtime_error("cannot create a pipe for Xvfb");
    log_ = std::make_unique<TempFile>("blockfall-xvfb");
    ChildProcess::Options o;
    o.program = XVFB_PROGRAM;
    o.args = {"-screen", "0",
              std::to_string(screenWidth) + "x" + std::to_string(screenHeight) + "x24", "-nolisten",
              "tcp"};
    // With no display named, the server takes the first free number and writes it on descriptor
    // 3 once it accepts connections. It keeps running when its last client goes instead of
    // resetting under the next one.
    o.args.insert(o.args.end(), {"-displayfd", "3", "-noreset"});
    o.stderrPath = log_->Path();
    o.passFd = ready[1];
    try {
        server_ = std::make_unique<ChildProcess>(o);
    } catch (...) {
        close(ready[0]);
        close(ready[1]);
        throw;
    }
    close(ready[1]);
    const std::string line =
        ReadReadyLine(ready[0], std::chrono::steady_clock::now() + kStartTimeout);
    close(ready[0]);

    int n = -1;
    const auto [end, err] = std::from_chars(line.data(), line.data() + line.size(), n);
    if (err != std::errc{} || n < 0 || end == line.data() || *end != '\n') {
        const bool ended = server_->WaitFor(kStopGrace).has_value();
        server_.reset();
        throw std::runtime_error(std::string("Xvfb ") +
                                 (ended ? "ended" : "did not become ready in time") +
                                 " without naming its display:\n" + log_->Read());
    }
    // Ready by its own word; a connection proves it serves the display.
    if (Display* d = XOpenDisplay(DisplayNameOf(n).c_str())) {
        XCloseDisplay(d);
        number_ = n;
        return;
    }
    server_.reset();
    throw std::runtime_error("Xvfb " + DisplayNameOf(n) +
                             " reported ready but refuses connections");
}

XvfbSession::~XvfbSession() {
    if (server_) server_->Stop(kStopGrace);
}

void XvfbSession::Kill() {
    server_->Signal(SIGKILL);
    server_->WaitFor(kStopGrace);
}

}  // namespace e2e
