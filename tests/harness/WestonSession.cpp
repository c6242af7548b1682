#include "harness/WestonSession.h"

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "harness/Wait.h"

namespace e2e {
namespace {

constexpr int kOutputWidth = 640;
constexpr int kOutputHeight = 720;
constexpr auto kStopGrace = std::chrono::seconds(5);

std::string MakeRuntimeDir() {
    std::string pattern = std::filesystem::temp_directory_path() / "blockfall-xdg-XXXXXX";
    if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot create a runtime directory");
    chmod(pattern.c_str(), 0700);
    return pattern;
}

// The compositor's settings: no panel, whose launchers a stray click could start, and the
// keyboard's repeat delay and rate it gives its clients.
std::string WriteConfig(const std::string& dir) {
    const std::string path = dir + "/weston.ini";
    std::ofstream(path) << "[shell]\npanel-position=none\n"
                        << "[keyboard]\nrepeat-delay=" << WestonSession::kRepeatDelayMs
                        << "\nrepeat-rate=" << 1000 / WestonSession::kRepeatIntervalMs << "\n";
    return path;
}

}  // namespace

WestonSession::WestonSession(int scale)
    : scale_(scale),
      xvfb_(kOutputWidth * scale + 16, kOutputHeight * scale + 16),
      runtimeDir_(MakeRuntimeDir()),
      socket_("blockfall-" + std::to_string(getpid())),
      log_("blockfall-weston") {
    ChildProcess::Options o;
    o.program = WESTON_PROGRAM;
    o.args = {"--backend=x11-backend.so", "--use-pixman", "--socket=" + socket_,
              "--width=" + std::to_string(kOutputWidth),
              "--height=" + std::to_string(kOutputHeight), "--scale=" + std::to_string(scale),
              // No blanking while a test waits, and none of the user's settings.
              "--idle-time=0", "--config=" + WriteConfig(runtimeDir_)};
    o.env = {{"DISPLAY", xvfb_.DisplayName()},
             {"XDG_RUNTIME_DIR", runtimeDir_},
             {"WAYLAND_DISPLAY", std::nullopt},
             {"WAYLAND_SOCKET", std::nullopt}};
    o.stderrPath = log_.Path();
    o.stdoutPath = log_.Path();
    weston_ = std::make_unique<ChildProcess>(o);
    x_ = std::make_unique<XClient>(xvfb_.DisplayName());
    const std::string socketPath = runtimeDir_ + "/" + socket_;
    const bool ready = WaitUntil([&] { return access(socketPath.c_str(), F_OK) == 0; });
    const auto window =
        ready ? x_->WaitForMappedWindow("Weston Compositor - screen0", kPatience) : std::nullopt;
    if (!window) {
        weston_->Stop(kStopGrace);
        throw std::runtime_error("weston did not start; it printed:\n" + log_.Read());
    }
    output_ = *window;
    ParkPointer();
}

void WestonSession::ParkPointer() {
    // The compositor draws its pointer over whatever lies below: it goes to the bottom left
    // corner, away from where windows are placed. The
    // compositor moves its pointer by the X pointer's steps, in its own units, so only a
    // corner, where it stops, is a place it surely reaches at any scale.
    x_->MovePointer(output_, 0, kOutputHeight * scale_ - 1);
}

void WestonSession::EndCompositor() {
    weston_->Stop(kStopGrace);
}

void WestonSession::Click(int x, int y) {
    x_->Click(output_, x, y);
    ParkPointer();
}

WestonSession::~WestonSession() {
    x_.reset();
    if (!weston_->Poll()) weston_->Stop(kStopGrace);
    std::error_code ignored;
    std::filesystem::remove_all(runtimeDir_, ignored);
}

GameProcess::Environment WestonSession::GameEnvironment() const {
    return {{"DISPLAY", std::nullopt},
            {"WAYLAND_DISPLAY", socket_},
            {"XDG_RUNTIME_DIR", runtimeDir_},
            {"SDL_VIDEODRIVER", std::nullopt}};
}

}  // namespace e2e
