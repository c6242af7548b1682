#include "harness/GameProcess.h"

namespace e2e {

namespace {

GameProcess::Environment X11Only(const std::optional<std::string>& display,
                                 const std::optional<std::string>& videoDriver) {
    // Pin SDL to X11 so that neither a Wayland compositor nor a console of the machine
    // running the tests can stand in for the display under test.
    return {
        {"DISPLAY", display}, {"WAYLAND_DISPLAY", std::nullopt}, {"SDL_VIDEODRIVER", videoDriver}};
}

}  // namespace

GameProcess::GameProcess(const std::optional<std::string>& display,
                         const std::optional<std::string>& videoDriver)
    : GameProcess(X11Only(display, videoDriver)) {}

GameProcess::GameProcess(const Environment& env)
    : stdout_("blockfall-stdout"), stderr_("blockfall-stderr") {
    ChildProcess::Options o;
    o.program = BLOCKFALL_BINARY;
    o.env = env;
    o.stdoutPath = stdout_.Path();
    o.stderrPath = stderr_.Path();
    process_ = std::make_unique<ChildProcess>(o);
}

GameProcess::~GameProcess() {
    if (!process_->Poll()) process_->Stop(std::chrono::seconds(5));
}

}  // namespace e2e
