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
enum class Key {
    Return,
    F1,
    Escape,
    Left,
    Right,
    Up,
    Down,
    ControlL,
    ShiftL,
    Space,
    // The number pad's digit keys, by the digit printed on them, and its lock.
    Pad2,
    Pad4,
    Pad6,
    Pad8,
    NumLock,
};

struct Point2 {
    int x = 0;
    int y = 0;
};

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
    // Where the window's client area lies on the screen.
    Point2 Position(WindowId window);
    // The smallest and largest client size the window asks the desktop for (WM_NORMAL_HINTS); a
    // largest size of 0 x 0 means none.
    struct SizeLimits {
        Size min;
        Size max;
    };
    SizeLimits Limits(WindowId window);
    // Move, Resize, Focus and Grab throw XError when the window is gone or cannot be read.
    void Move(WindowId window, int x, int y);
    // Sizes the window's client area as a window manager does when it maximises the window.
    void Resize(WindowId window, int width, int height);
    void Focus(WindowId window);
    // Puts the pointer at (x, y) of the window.
    void MovePointer(WindowId window, int x, int y);
    // Clicks the first mouse button there through XTest.
    void Click(WindowId window, int x, int y);
    // Moves the pointer to (x, y) of the screen through XTest, as a mouse moves it.
    void MovePointerOnScreen(int x, int y);
    // Where the pointer lies on the screen, as the server has it now.
    Point2 PointerOnScreen();
    // Presses and releases the first mouse button wherever the pointer lies.
    void ClickHere();
    // Takes the keyboard from every window: key presses go nowhere.
    void FocusNothing();
    // Gives the keyboard focus to the root window.
    void FocusRoot();
    // A small mapped window of this client's own, such as another program's window.
    WindowId CreateWindow();
    // Gives `window` the focus and presses `key` in one batch of requests, as a player who
    // switches to a window and presses at once; the key stays down.
    void FocusAndHold(WindowId window, Key key);
    // Destroys a window of another program, as a misbehaving client may.
    void Destroy(WindowId window);
    // Replaces the resource database of the screen (what xrdb loads), such as "Xft.dpi: 192".
    void SetResources(const std::string& text);
    // Asks the window to close, as a window manager's close button does (WM_DELETE_WINDOW).
    void Close(WindowId window);
    // Presses and releases `key` through XTest, synchronising with the server after each.
    void Press(Key key);
    // Only presses `key`, or only releases it.
    void Hold(Key key);
    void Release(Key key);
    // The server's auto-repeat delay and interval (`xset r rate`), and whether it repeats `key`
    // (its per-key repeat mask, `xset q`).
    void SetRepeatRate(int delayMs, int intervalMs);
    bool Repeats(Key key);
    // The window's client area as the server holds it. The window must lie fully on the screen.
    Capture Grab(WindowId window);
    // The same, or nothing while the server cannot read the window: being resized or moved, or
    // partly off the screen until the game has placed it again, it fails the read (BadMatch).
    std::optional<Capture> GrabIfReadable(WindowId window);

  private:
    _XDisplay* display_ = nullptr;
};

}  // namespace e2e
