/*
 * Starts the SDL probe with its output going to temporary files, and finds lines by reading the
 * whole output file again at each look.
 */
#include "ProbeProcess.h"

namespace vpad {

ProbeProcess::ProbeProcess(const e2e::VirtualPad::Environment& env)
    : out_("vpad-probe-out"), err_("vpad-probe-err") {
    e2e::ChildProcess::Options options;
    options.program = VPAD_SDL_PROBE;
    options.env = env;
    // Set after `env` is copied, so it wins over a value given there.
    options.env["SDL_VIDEODRIVER"] = "dummy";
    options.stdoutPath = out_.Path();
    options.stderrPath = err_.Path();
    process_ = std::make_unique<e2e::ChildProcess>(options);
}

std::vector<std::string> ProbeProcess::Lines() const {
    std::vector<std::string> lines;
    const std::string text = out_.Read();
    size_t from = 0;
    // Only finished lines count: "ready\nadd" yields just "ready".
    for (size_t eol; (eol = text.find('\n', from)) != std::string::npos; from = eol + 1) {
        lines.push_back(text.substr(from, eol - from));
    }
    return lines;
}

// `taken_` moves only on a match, so a wait that times out uses up no lines.
std::string ProbeProcess::Next(const std::string& prefix, std::chrono::milliseconds timeout) {
    std::string found;
    e2e::WaitUntil(
        [&] {
            const auto lines = Lines();
            for (size_t i = taken_; i < lines.size(); ++i) {
                if (lines[i].starts_with(prefix)) {
                    found = lines[i];
                    taken_ = i + 1;
                    return true;
                }
            }
            return false;
        },
        timeout);
    return found;
}

}  // namespace vpad
