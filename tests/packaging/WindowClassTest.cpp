// The installed program's window, under Xvfb, carries the window class that the desktop entry's
// StartupWMClass names, so that the desktop groups the window with its entry; a class the user
// sets in the environment wins.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "Support.h"

// Last: Xlib defines macros (None, Bool, Status) that clash with names in GoogleTest.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

extern char** environ;

namespace packaging {
namespace {

using namespace std::chrono_literals;

// How long to wait for a window before giving up; only bounds a failing run.
constexpr auto kPatience = 30s;

// A child process, ended (SIGTERM, then SIGKILL) and reaped on destruction.
class Child {
  public:
    Child() = default;
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;
    ~Child() { Stop(); }

    // Starts argv[0] (found on PATH unless it is a path) with the given environment; the child
    // inherits the open descriptors but those in closeFds. The child is killed if this test
    // program dies first, so that nothing is left holding ctest's output pipe.
    void Start(const std::vector<std::string>& argv, const std::vector<std::string>& env,
               const std::vector<int>& closeFds = {}) {
        std::vector<char*> args, envp;
        for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        for (const auto& e : env) envp.push_back(const_cast<char*>(e.c_str()));
        envp.push_back(nullptr);
        const pid_t parent = getpid();
        pid_ = fork();
        if (pid_ == 0) {
            prctl(PR_SET_PDEATHSIG, SIGKILL);
            if (getppid() != parent) _exit(127);
            for (int fd : closeFds) close(fd);
            execvpe(args[0], args.data(), envp.data());
            _exit(127);
        }
    }

    bool Started() const { return pid_ > 0; }

    // The exit status if the child has ended.
    std::optional<int> Ended() {
        if (pid_ <= 0) return std::nullopt;
        int status = 0;
        if (waitpid(pid_, &status, WNOHANG) != pid_) return std::nullopt;
        pid_ = -1;
        return status;
    }

    void Stop() {
        if (pid_ <= 0) return;
        kill(pid_, SIGTERM);
        for (int i = 0; i < 100; ++i) {
            if (Ended()) return;
            std::this_thread::sleep_for(50ms);
        }
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }

  private:
    pid_t pid_ = -1;
};

std::vector<std::string> EnvironmentWithout(const std::vector<std::string>& names) {
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        bool drop = false;
        for (const auto& name : names) drop = drop || entry.rfind(name + "=", 0) == 0;
        if (!drop) env.push_back(entry);
    }
    return env;
}

// Windows may come and go between the calls below; their errors are expected and ignored
// (Xlib's default handler would end the program).
int IgnoreXError(Display*, XErrorEvent*) {
    return 0;
}

// The resource name and class of the first top-level window that is shown and has a WM_CLASS.
std::optional<std::pair<std::string, std::string>> ShownWindowClass(Display* display) {
    Window root, parent;
    Window* children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count)) {
        return std::nullopt;
    }
    std::optional<std::pair<std::string, std::string>> found;
    for (unsigned i = 0; i < count && !found; ++i) {
        XWindowAttributes attributes;
        if (!XGetWindowAttributes(display, children[i], &attributes) ||
            attributes.map_state != IsViewable) {
            continue;
        }
        XClassHint hint{};
        if (XGetClassHint(display, children[i], &hint)) {
            found.emplace(hint.res_name ? hint.res_name : "", hint.res_class ? hint.res_class : "");
            if (hint.res_name) XFree(hint.res_name);
            if (hint.res_class) XFree(hint.res_class);
        }
    }
    if (children) XFree(children);
    return found;
}

class WindowClassTest : public InstalledTree {
  protected:
    void SetUp() override {
        InstalledTree::SetUp();
        if (HasFatalFailure()) return;
        if (!OnPath("Xvfb")) GTEST_SKIP() << "Xvfb is not installed (Debian package xvfb)";

        // Xvfb picks a free display and writes its number to the pipe.
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        xvfb_.Start({"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0", "640x480x24",
                     "-nolisten", "tcp"},
                    EnvironmentWithout({}), {fds[0]});
        close(fds[1]);
        std::string number;
        char c;
        while (read(fds[0], &c, 1) == 1 && c != '\n') number += c;
        close(fds[0]);
        ASSERT_TRUE(xvfb_.Started() && !number.empty()) << "Xvfb did not start";
        displayName_ = ":" + number;
        display_ = XOpenDisplay(displayName_.c_str());
        ASSERT_NE(display_, nullptr) << "cannot connect to Xvfb on " << displayName_;
        previousHandler_ = XSetErrorHandler(&IgnoreXError);
    }

    void TearDown() override {
        game_.Stop();
        if (display_) {
            XCloseDisplay(display_);
            XSetErrorHandler(previousHandler_);
        }
        xvfb_.Stop();
    }

    // Starts the installed program, with SDL_VIDEO_X11_WMCLASS set to `userClass` if given, and
    // returns the resource name and class of its window. The program runs from a copy under
    // another file name, since SDL's own default class is the name of the executable.
    std::pair<std::string, std::string> WindowClassOfGame(std::optional<std::string> userClass) {
        const fs::path copy = scratch_.path() / "renamed-game";
        fs::copy_file(Prefix() / "bin/blockfall", copy, fs::copy_options::overwrite_existing);
        auto env = EnvironmentWithout({"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER",
                                       "SDL_VIDEO_X11_WMCLASS", "SDL_VIDEO_WAYLAND_WMCLASS"});
        env.push_back("DISPLAY=" + displayName_);
        env.push_back("SDL_VIDEODRIVER=x11");
        if (userClass) env.push_back("SDL_VIDEO_X11_WMCLASS=" + *userClass);
        game_.Start({copy.string()}, env);
        if (!game_.Started()) {
            ADD_FAILURE() << "cannot start the installed blockfall";
            return {};
        }
        const auto deadline = std::chrono::steady_clock::now() + kPatience;
        while (std::chrono::steady_clock::now() < deadline) {
            if (const auto found = ShownWindowClass(display_)) return *found;
            if (const auto status = game_.Ended()) {
                ADD_FAILURE() << "blockfall ended (wait status " << *status << ") with no window";
                return {};
            }
            std::this_thread::sleep_for(50ms);
        }
        ADD_FAILURE() << "blockfall showed no window with a class";
        return {};
    }

    TempDir scratch_;
    Child xvfb_;
    Child game_;
    std::string displayName_;
    Display* display_ = nullptr;
    XErrorHandler previousHandler_ = nullptr;
};

TEST_F(WindowClassTest, MatchesTheDesktopEntry) {
    const auto entry = ReadDesktopEntry(Prefix() / "share/applications/blockfall.desktop");
    ASSERT_TRUE(entry.count("StartupWMClass"));
    const auto [name, cls] = WindowClassOfGame(std::nullopt);
    EXPECT_EQ(cls, entry.at("StartupWMClass"));
    EXPECT_EQ(name, entry.at("StartupWMClass"));
}

TEST_F(WindowClassTest, LeavesAClassTheUserSetAlone) {
    const auto [name, cls] = WindowClassOfGame("MyBlocks");
    EXPECT_EQ(cls, "MyBlocks");
    EXPECT_EQ(name, "MyBlocks");
}

}  // namespace
}  // namespace packaging
