#include "harness/WestonSession.h"

#include <unistd.h>

#include <fstream>
#include <stdexcept>

#include "harness/Wait.h"

namespace e2e {
namespace {

constexpr int kOutputWidth = 640;
constexpr int kOutputHeight = 720;
// The X screen is this much wider and taller than the output window at its top left: room for the
// pointer off the output.
constexpr int kScreenMargin = 16;
constexpr auto kStopGrace = std::chrono::seconds(5);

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
      xvfb_(kOutputWidth * scale + kScreenMargin, kOutputHeight * scale + kScreenMargin),
      runtimeDir_("blockfall-xdg"),
      socket_("blockfall-" + std::to_string(getpid())),
      log_("blockfall-weston") {
    ChildProcess::Options o;
    o.program = WESTON_PROGRAM;
    o.args = {"--backend=x11-backend.so", "--use-pixman", "--socket=" + socket_,
              "--width=" + std::to_string(kOutputWidth),
              "--height=" + std::to_string(kOutputHeight), "--scale=" + std::to_string(scale),
              // No blanking while a test waits, and none of the user's settings.
              "--idle-time=0", "--config=" + WriteConfig(runtimeDir_.Path().string())};
    o.env = {{"DISPLAY", xvfb_.DisplayName()},
             {"XDG_RUNTIME_DIR", runtimeDir_.Path().string()},
             {"WAYLAND_DISPLAY", std::nullopt},
             {"WAYLAND_SOCKET", std::nullopt}};
    o.stderrPath = log_.Path();
    o.stdoutPath = log_.Path();
    weston_ = std::make_unique<ChildProcess>(o);
    x_ = std::make_unique<XClient>(xvfb_.DisplayName());
    const std::string socketPath = runtimeDir_.Path() / socket_;
    const bool ready =
        WaitUntil([&] { return access(socketPath.c_str(), F_OK) == 0; }, kStartPatience);
    const auto window = ready
                            ? x_->WaitForMappedWindow("Weston Compositor - screen0", kStartPatience)
                            : std::nullopt;
    if (!window) {
        weston_->Stop(kStopGrace);
        throw std::runtime_error("weston did not start; it printed:\n" + log_.Read());
    }
    output_ = *window;
    // Before the game starts, so no client holds the compositor's keyboard as the focus moves.
    x_->Focus(output_);
    ParkPointer();
}

void WestonSession::PointAt(int x, int y) {
    const Point2 origin = x_->Position(output_);
    const Point2 off{origin.x + kOutputWidth * scale_ + kScreenMargin / 2,
                     origin.y + kOutputHeight * scale_ + kScreenMargin / 2};
    // From the press of a click until the compositor has handled its release, the compositor
    // holds the pointer inside the output: it leaves once the compositor lets it go.
    const bool left = WaitUntil([&] {
        x_->MovePointerOnScreen(off.x, off.y);
        const Point2 at = x_->PointerOnScreen();
        return at.x == off.x && at.y == off.y;
    });
    if (!left) throw std::runtime_error("the compositor kept the pointer inside its output");
    x_->MovePointer(output_, x, y);
}

void WestonSession::ParkPointer() {
    // The compositor draws its pointer over whatever lies below: it goes to the bottom left
    // corner, away from where windows are placed.
    PointAt(0, kOutputHeight * scale_ - 1);
}

void WestonSession::EndCompositor() {
    weston_->Stop(kStopGrace);
}

void WestonSession::Click(int x, int y) {
    PointAt(x, y);
    x_->ClickHere();
    ParkPointer();
}

WestonSession::~WestonSession() {
    x_.reset();
    if (!weston_->Poll()) weston_->Stop(kStopGrace);
}

ChildProcess WestonSession::StartOtherWindow() const {
    ChildProcess::Options o;
    o.program = WESTON_SIMPLE_SHM_PROGRAM;
    o.env = GameEnvironment();
    return ChildProcess(o);
}

GameProcess::Environment WestonSession::GameEnvironment() const {
    return {{"DISPLAY", std::nullopt},
            {"WAYLAND_DISPLAY", socket_},
            {"XDG_RUNTIME_DIR", runtimeDir_.Path().string()},
            {"SDL_VIDEODRIVER", std::nullopt}};
}

}  // namespace e2e
