// The installed program's window, under Xvfb, carries the window class that the desktop entry's
// StartupWMClass names, so that the desktop groups the window with its entry; a class the user
// sets in the environment wins.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "Support.h"
#include "harness/ChildProcess.h"
#include "harness/XvfbSession.h"

// Last: Xlib defines macros (None, Bool, Status) that clash with names in GoogleTest.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace packaging {
namespace {

using namespace std::chrono_literals;

// How long to wait for a window before giving up; only bounds a failing run.
constexpr auto kPatience = 30s;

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
        try {
            xvfb_ = std::make_unique<e2e::XvfbSession>(640, 480);
        } catch (const std::exception& e) {
            FAIL() << e.what();
        }
        display_ = XOpenDisplay(xvfb_->DisplayName().c_str());
        ASSERT_NE(display_, nullptr) << "cannot connect to Xvfb on " << xvfb_->DisplayName();
        previousHandler_ = XSetErrorHandler(&IgnoreXError);
    }

    void TearDown() override {
        game_.reset();
        if (display_) {
            XCloseDisplay(display_);
            XSetErrorHandler(previousHandler_);
        }
        xvfb_.reset();
    }

    // Starts the installed program, with SDL_VIDEO_X11_WMCLASS set to `userClass` if given, and
    // returns the resource name and class of its window. The program runs from a copy under
    // another file name, since SDL's own default class is the name of the executable.
    std::pair<std::string, std::string> WindowClassOfGame(std::optional<std::string> userClass) {
        const fs::path copy = scratch_.Path() / "renamed-game";
        fs::copy_file(Prefix() / "bin/blockfall", copy, fs::copy_options::overwrite_existing);
        e2e::ChildProcess::Options o;
        o.program = copy.string();
        o.env = {{"DISPLAY", xvfb_->DisplayName()},
                 {"WAYLAND_DISPLAY", std::nullopt},
                 {"SDL_VIDEODRIVER", "x11"},
                 {"SDL_VIDEO_X11_WMCLASS", userClass},
                 {"SDL_VIDEO_WAYLAND_WMCLASS", std::nullopt}};
        try {
            game_ = std::make_unique<e2e::ChildProcess>(o);
        } catch (const std::exception& e) {
            ADD_FAILURE() << "cannot start the installed blockfall: " << e.what();
            return {};
        }
        const auto deadline = std::chrono::steady_clock::now() + kPatience;
        while (std::chrono::steady_clock::now() < deadline) {
            if (const auto found = ShownWindowClass(display_)) return *found;
            if (const auto status = game_->Poll()) {
                ADD_FAILURE() << "blockfall " << status->Describe() << " with no window";
                return {};
            }
            std::this_thread::sleep_for(50ms);
        }
        ADD_FAILURE() << "blockfall showed no window with a class";
        return {};
    }

    TempDir scratch_;
    std::unique_ptr<e2e::XvfbSession> xvfb_;
    std::unique_ptr<e2e::ChildProcess> game_;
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
