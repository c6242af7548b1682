#pragma once
#include <chrono>
#include <optional>
#include <stdexcept>
#include <string>

#include "harness/Capture.h"

// Xlib's types stay in XClient.cpp: its macros (None, True, Bool, Status...) would clash with
// the code that includes this header.
struct _XDisplay;

namespace e2e {

using WindowId = unsigned long;

// The keys the game knows, as sent through XTest.
enum class Key { Return, F1, Escape, Left, Right, Up, Down, ControlL, Space };

struct Size {
    int width = 0;
    int height = 0;
};

// An X protocol error, such as a window that no longer exists.
class XError : public std::runtime_error {
  public:
    XError(const std::string& what, int code)
        : std::runtime_error(what + " (X error " + std::to_string(code) + ")"), code_(code) {}
    int Code() const { return code_; }

  private:
    int code_;
};

// A connection to one X display, used the way a window manager and a player would use it:
// to find a window by its title, look at it, move it, focus it and type on the keyboard.
class XClient {
  public:
    explicit XClient(const std::string& displayName);
    ~XClient();
    XClient(const XClient&) = delete;
    XClient& operator=(const XClient&) = delete;

    // A window titled `title` (WM_NAME or _NET_WM_NAME) anywhere in the window tree.
    std::optional<WindowId> FindWindow(const std::string& title);
    // Waits at most `timeout` for a window titled `title` that is mapped and viewable.
    std::optional<WindowId> WaitForMappedWindow(const std::string& title,
                                                std::chrono::milliseconds timeout);
    std::string Title(WindowId window);
    Size ClientSize(WindowId window);
    // Move, Focus and Grab throw XError when the window is gone or cannot be read.
    void Move(WindowId window, int x, int y);
    void Focus(WindowId window);
    // Asks the window to close, as a window manager's close button does (WM_DELETE_WINDOW).
    void Close(WindowId window);
    // Presses and releases `key` through XTest, synchronising with the server after each.
    void Press(Key key);
    // The window's client area as the server holds it. The window must lie fully on the screen.
    Capture Grab(WindowId window);

  private:
    _XDisplay* display_ = nullptr;
};

}  // namespace e2e
