/*
 * Starts the Windows program under Wine on a private X server and hands it to a test only once its
 * window is found, focused and painted. The prefix comes from the environment or from a callback,
 * which runs when the display is up and the game not yet started, so that a prefix's first
 * processes can use the same display. Wine's tools run to their end through one helper, and a
 * failure there or in the game's start becomes an exception that says what went wrong.
 * WhyNotRunnable is asked first, as it gives as a reason what RequiredEnvironment would throw.
 */
#include "WineGame.h"

#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <stdexcept>
#include <vector>

#include "harness/FailureCapture.h"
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

// An empty value counts as missing, as it does in RequiredEnvironment. The first variable missing
// ends the search, so the reason names just one.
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

namespace {

// Runs a Wine tool to its end in `prefix` on `display`; throws when it fails or hangs.
void RunWine(const std::string& tool, const std::vector<std::string>& args,
             const std::string& prefix, const std::string& display,
             const std::map<std::string, std::string>& env) {
    // Both output streams go to this one file, for the exception's text. It is declared before the
    // process and so outlives it.
    const e2e::TempFile output("blockfall-wine-prefix");
    e2e::ChildProcess::Options o;
    o.program = tool;
    o.args = args;
    o.env["WINEPREFIX"] = prefix;
    o.env["WINEDEBUG"] = "-all";
    // An override with nothing after the equals sign disables the library. Without it wineboot may
    // offer to install Mono and Gecko in a dialog that nobody answers.
    o.env["WINEDLLOVERRIDES"] = "mscoree,mshtml=";
    o.env["DISPLAY"] = display;
    o.env["WAYLAND_DISPLAY"] = std::nullopt;
    // The caller's variables are set last, so they win over those above.
    for (const auto& [name, value] : env) o.env[name] = value;
    o.stdoutPath = output.Path();
    o.stderrPath = output.Path();
    e2e::ChildProcess process(o);
    const auto status = process.WaitFor(std::chrono::minutes(3));
    // An empty status means that the three minutes ran out.
    if (!status || !status->ExitedWith(0)) {
        throw std::runtime_error(tool + " failed in a new prefix (" +
                                 (status ? status->Describe() : std::string("it hung")) +
                                 "): " + output.Read());
    }
}

std::string WineTool(const char* name) {
    // wineserver and wineboot sit beside wine.
    const std::string wine = BLOCKFALL_WINE_PROGRAM;
    // The slash is kept: /usr/bin/wine gives /usr/bin/wineserver, and a plain wine gives a plain
    // wineserver.
    const auto slash = wine.rfind('/');
    return (slash == std::string::npos ? std::string() : wine.substr(0, slash + 1)) + name;
}

}  // namespace

OwnPrefix::OwnPrefix(const std::string& display, const std::map<std::string, std::string>& env) {
    // mkdtemp writes the name it chose over the six X's, so this must be an array that can be
    // changed.
    char folder[] = "/tmp/blockfall-wine-own.XXXXXX";
    if (!mkdtemp(folder)) throw std::runtime_error("cannot make a folder for a Wine prefix");
    path_ = folder;
    // The wineserver stays for the prefix's life; wineboot then makes the prefix with it.
    RunWine(WineTool("wineserver"), {"-p"}, path_, display, env);
    RunWine(WineTool("wineboot"), {"-i"}, path_, display, env);
}

OwnPrefix::~OwnPrefix() {
    // An exception leaving a destructor would end the test program, so a failed stop is swallowed.
    // The stop comes before the removal because a running server may still write to the folder.
    try {
        RunWine(WineTool("wineserver"), {"-k"}, path_, "", {});
    } catch (const std::exception&) {
        // The server may have ended already.
    }
    std::filesystem::remove_all(path_);
}

WineGame::WineGame(const MakePrefix& makePrefix) {
    e2e::ChildProcess::Options o;
    o.program = BLOCKFALL_WINE_PROGRAM;
    o.args = {RequiredEnvironment("BLOCKFALL_WINDOWS_EXE")};
    o.env["WINEPREFIX"] =
        makePrefix ? makePrefix(xvfb_.DisplayName()) : RequiredEnvironment("WINEPREFIX");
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
        // A status here tells a program that has ended from one that is merely slow.
        if (auto status = process_->Poll()) why += "; wine " + status->Describe();
        throw std::runtime_error(why + "; its output: " + Output());
    }
    window_ = *found;
    x_->Move(window_, 0, 0);
    x_->Focus(window_);
    // A mapped window may still be blank, so the board must show, and stay the same in two
    // captures, before a test reads pixels.
    if (!WaitForPicture(e2e::screen::BoardIsPainted)) {
        throw std::runtime_error("the program did not paint its window");
    }
}

void WineGame::ReportFailure() {
    const std::string path = FailurePictureName();
    if (Grab().SavePng(path)) std::cerr << "the window after the failure: " << path << '\n';
    std::cerr << "wine's output: " << Output() << '\n';
}

WineGame::~WineGame() {
    // A test may have ended the program itself. The members go in reverse order after this, so the
    // X server outlives both the client and the process.
    if (!process_->Poll()) process_->Stop(std::chrono::seconds(5));
}

}  // namespace wine
