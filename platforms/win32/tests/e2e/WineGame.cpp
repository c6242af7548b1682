/*
 * Starts the Windows program under Wine and hands it over only once its board is painted. The
 * constructor depends on its order: the process is given the display of xvfb_, the X client joins
 * that same display, and the window is then awaited, moved, focused and watched until its picture
 * holds still. A step that fails throws, so no half-started game reaches a test.
 */
#include "WineGame.h"

#include <cstdlib>
#include <stdexcept>

#include "harness/GameScreen.h"

namespace wine {

std::string RequiredEnvironment(const char* name) {
    const char* value = std::getenv(name);
    if (!value || !*value) {
        throw std::runtime_error(std::string(name) +
                                 " is not set: run these tests through scripts/wine-tests.sh");
    }
    return value;
}

std::optional<std::string> WhyNotRunnable() {
    for (const char* name : {"BLOCKFALL_WINDOWS_EXE", "WINEPREFIX"}) {
        const char* value = std::getenv(name);
        if (!value || !*value) {
            return std::string(name) +
                   " is not set: these tests run the Windows build's blockfall.exe, through "
                   "`make test-windows` (scripts/wine-tests.sh)";
        }
    }
    return std::nullopt;
}

WineGame::WineGame() {
    e2e::ChildProcess::Options o;
    o.program = BLOCKFALL_WINE_PROGRAM;
    o.args = {RequiredEnvironment("BLOCKFALL_WINDOWS_EXE")};
    o.env["WINEPREFIX"] = RequiredEnvironment("WINEPREFIX");
    o.env["WINEDEBUG"] = "-all";
    o.env["DISPLAY"] = xvfb_.DisplayName();
    o.env["WAYLAND_DISPLAY"] = std::nullopt;
    o.stdoutPath = output_.Path();
    o.stderrPath = output_.Path();
    process_ = std::make_unique<e2e::ChildProcess>(o);
    x_ = std::make_unique<e2e::XClient>(xvfb_.DisplayName());
    const auto found = x_->WaitForMappedWindow("Form1", kStartPatience);
    if (!found) {
        std::string why = "the window \"Form1\" did not appear";
        // Poll gives a status only once the process has ended, so the message tells an early exit
        // from a window that is merely late.
        if (auto status = process_->Poll()) why += "; wine " + status->Describe();
        throw std::runtime_error(why + "; its output: " + Output());
    }
    window_ = *found;
    x_->Move(window_, 0, 0);
    x_->Focus(window_);
    if (!WaitForPicture(e2e::screen::BoardIsPainted)) {
        throw std::runtime_error("the program did not paint its window");
    }
}

WineGame::~WineGame() {
    // This body runs before the members are destroyed, so the program is stopped while its display
    // and output file still exist.
    if (!process_->Poll()) process_->Stop(std::chrono::seconds(5));
}

}  // namespace wine
