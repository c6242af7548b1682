#include "harness/GameProcess.h"

namespace e2e {

GameProcess::Environment GameProcess::X11Only(const std::optional<std::string>& display,
                                              const std::optional<std::string>& videoDriver,
                                              Environment env) {
    // Pin SDL to X11 so that neither a Wayland compositor nor a console of the machine
    // running the tests can stand in for the display under test.
    env["DISPLAY"] = display;
    env["WAYLAND_DISPLAY"] = std::nullopt;
    env["SDL_VIDEODRIVER"] = videoDriver;
    return env;
}

GameProcess::GameProcess(const std::optional<std::string>& display,
                         const std::optional<std::string>& videoDriver)
    : GameProcess(X11Only(display, videoDriver)) {}

GameProcess::GameProcess(const Environment& env, const std::vector<std::string>& launcher)
    : stdout_("blockfall-stdout"), stderr_("blockfall-stderr") {
    ChildProcess::Options o;
    o.program = BLOCKFALL_BINARY;
    if (!launcher.empty()) {
        o.program = launcher.front();
        o.args.assign(launcher.begin() + 1, launcher.end());
        o.args.push_back(BLOCKFALL_BINARY);
    }
    o.env = env;
    o.stdoutPath = stdout_.Path();
    o.stderrPath = stderr_.Path();
    process_ = std::make_unique<ChildProcess>(o);
}

GameProcess::~GameProcess() {
    if (!process_->Poll()) process_->Stop(std::chrono::seconds(5));
}

}  // namespace e2e
