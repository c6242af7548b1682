#include "harness/GameProcess.h"

namespace e2e {

GameProcess::GameProcess(const std::optional<std::string>& display,
                         const std::optional<std::string>& videoDriver)
    : stdout_("blockfall-stdout"), stderr_("blockfall-stderr") {
    ChildProcess::Options o;
    o.program = BLOCKFALL_BINARY;
    o.env["DISPLAY"] = display;
    // Pin SDL to X11 so that neither a Wayland compositor nor a console of the machine
    // running the tests can stand in for the display under test.
    o.env["WAYLAND_DISPLAY"] = std::nullopt;
    o.env["SDL_VIDEODRIVER"] = videoDriver;
    o.stdoutPath = stdout_.Path();
    o.stderrPath = stderr_.Path();
    process_ = std::make_unique<ChildProcess>(o);
}

GameProcess::~GameProcess() {
    if (!process_->Poll()) process_->Stop(std::chrono::seconds(5));
}

}  // namespace e2e
