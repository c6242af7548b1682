/*
 * Drives an X server as a user and a window manager would, over one Xlib connection per XClient:
 * it finds windows by title, moves and focuses them, injects keys and pointer events through
 * XTest, and reads pixels back. Xlib queues requests and learns of errors later, so a method that
 * reports failure clears lastErrorCode, sends its request, waits for the server by XSync or a
 * reply, and then looks at the code. That record is shared by all clients in the process. Injected
 * keys go where the focus is, so Focus comes before Press or Hold.
 */
#include "harness/XClient.h"

#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <bit>
#include <stdexcept>
#include <thread>
#include <vector>

namespace e2e {
namespace {

// Protocol errors are recorded instead of ending the process, Xlib's default; the calls that
// can fail check the record.
int lastErrorCode = 0;

// Xlib calls this while it reads from the connection; a later error overwrites an earlier one, and
// the return value is ignored.
int RecordError(Display*, XErrorEvent* e) {
    lastErrorCode = e->error_code;
    return 0;
}

// The keypad entries name the digits; whether the program sees a digit or an arrow depends on the
// state of Num Lock, as the same physical key carries both.
KeySym SymOf(Key key) {
    switch (key) {
        case Key::Return:
            return XK_Return;
        case Key::F1:
            return XK_F1;
        case Key::Escape:
            return XK_Escape;
        case Key::Left:
            return XK_Left;
        case Key::Right:
            return XK_Right;
        case Key::Up:
            return XK_Up;
        case Key::Down:
            return XK_Down;
        case Key::ControlL:
            return XK_Control_L;
        case Key::ShiftL:
            return XK_Shift_L;
        case Key::Space:
            return XK_space;
        case Key::Pad2:
            return XK_KP_2;
        case Key::Pad4:
            return XK_KP_4;
        case Key::Pad6:
            return XK_KP_6;
        case Key::Pad8:
            return XK_KP_8;
        case Key::NumLock:
            return XK_Num_Lock;
    }
    throw std::logic_error("unknown key");
}

// Scales a pixel component selected by `mask` to 0..255.
std::uint8_t Component(unsigned long pixel, unsigned long mask) {
    // An empty mask would make `max` zero and the division below fail.
    if (mask == 0) return 0;
    const int shift = std::countr_zero(mask);
    const unsigned long max = mask >> shift;
    // Multiplying before dividing keeps the precision: for mask 0xf800 the shift is 11 and max 31,
    // so a component of 16 becomes 16 * 255 / 31 = 131, and 31 becomes 255.
    return static_cast<std::uint8_t>(((pixel & mask) >> shift) * 255 / max);
}

// Reads at most 1024 units of 32 bits, so a title is cut after 4096 bytes. A missing property, one
// of another type or a vanished window gives an empty string.
std::string NetWmName(Display* d, Window w) {
    const Atom name = XInternAtom(d, "_NET_WM_NAME", False);
    const Atom utf8 = XInternAtom(d, "UTF8_STRING", False);
    Atom type = 0;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    std::string text;
    if (XGetWindowProperty(d, w, name, 0, 1024, False, utf8, &type, &format, &count, &after,
                           &data) == Success &&
        data) {
        if (type == utf8 && format == 8) text.assign(reinterpret_cast<char*>(data), count);
        // Xlib allocated the buffer, so it is released whether or not its type was the wanted one.
        XFree(data);
    }
    return text;
}

// The older WM_NAME title, for windows that set no _NET_WM_NAME; empty when there is none.
std::string WmName(Display* d, Window w) {
    char* name = nullptr;
    std::string text;
    if (XFetchName(d, w, &name) && name) {
        text = name;
        XFree(name);
    }
    return text;
}

// Walks the tree depth first, testing a window before its children, so the first match hides any
// others with the same title. Either of the two title properties may match.
std::optional<Window> Search(Display* d, Window w, const std::string& title) {
    if (WmName(d, w) == title || NetWmName(d, w) == title) return w;
    Window root = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(d, w, &root, &parent, &children, &count)) return std::nullopt;
    // Copied so that Xlib's list can be freed before the recursion, which may return from the
    // middle of the loop.
    std::vector<Window> list(children, children + count);
    if (children) XFree(children);
    for (Window child : list) {
        if (auto found = Search(d, child, title)) return found;
    }
    return std::nullopt;
}

}  // namespace

XClient::XClient(const std::string& displayName) {
    // The handler belongs to the process, not to a connection, and stays in place after this
    // client is gone.
    XSetErrorHandler(RecordError);
    display_ = XOpenDisplay(displayName.c_str());
    if (!display_) throw std::runtime_error("cannot connect to X display " + displayName);
    int eventBase = 0;
    int errorBase = 0;
    int major = 0;
    int minor = 0;
    if (!XTestQueryExtension(display_, &eventBase, &errorBase, &major, &minor)) {
        // The destructor does not run for a constructor that throws, so the connection is closed
        // here.
        XCloseDisplay(display_);
        throw std::runtime_error("X display " + displayName + " has no XTest extension");
    }
}

XClient::~XClient() {
    XCloseDisplay(display_);
}

std::optional<WindowId> XClient::FindWindow(const std::string& title) {
    lastErrorCode = 0;
    // Windows may vanish during the walk; the errors that causes only end that branch.
    auto found = Search(display_, DefaultRootWindow(display_), title);
    XSync(display_, False);
    return found;
}

// Each round searches from the root again, since a window can be replaced by another with a new
// id. IsViewable asks that its ancestors be mapped too. Even a zero timeout gets one look.
std::optional<WindowId> XClient::WaitForMappedWindow(const std::string& title,
                                                     std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        if (auto w = FindWindow(title)) {
            XWindowAttributes a;
            // The window may vanish after FindWindow returned it; the call then fails and the loop
            // goes on.
            if (XGetWindowAttributes(display_, *w, &a) && a.map_state == IsViewable) return w;
        }
        if (std::chrono::steady_clock::now() >= deadline) return std::nullopt;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

// Prefers the UTF-8 title and falls back to WM_NAME when that is missing or empty.
std::string XClient::Title(WindowId window) {
    std::string t = NetWmName(display_, window);
    return t.empty() ? WmName(display_, window) : t;
}

// The size excludes the window's border. The call waits for the server's reply, so the error code
// is known without an XSync.
Size XClient::ClientSize(WindowId window) {
    lastErrorCode = 0;
    XWindowAttributes a;
    if (!XGetWindowAttributes(display_, window, &a)) {
        throw XError("cannot read the attributes of the window", lastErrorCode);
    }
    return {a.width, a.height};
}

void XClient::Move(WindowId window, int x, int y) {
    lastErrorCode = 0;
    XMoveWindow(display_, window, x, y);
    // XMoveWindow has no reply; without this round trip an error would arrive after the check.
    XSync(display_, False);
    if (lastErrorCode != 0) throw XError("cannot move the window", lastErrorCode);
}

// Translates the window's own (0, 0) into root coordinates, which holds however deeply the window
// is nested in others.
Point2 XClient::Position(WindowId window) {
    lastErrorCode = 0;
    int x = 0;
    int y = 0;
    Window child = 0;
    if (!XTranslateCoordinates(display_, window, DefaultRootWindow(display_), 0, 0, &x, &y,
                               &child) ||
        lastErrorCode != 0) {
        throw XError("cannot find where the window lies", lastErrorCode);
    }
    return {x, y};
}

// Without size hints, or without the flag for one of them, the limit keeps its default value.
XClient::SizeLimits XClient::Limits(WindowId window) {
    XSizeHints hints{};
    long supplied = 0;
    SizeLimits limits;
    if (!XGetWMNormalHints(display_, window, &hints, &supplied)) return limits;
    if (hints.flags & PMinSize) limits.min = {hints.min_width, hints.min_height};
    if (hints.flags & PMaxSize) limits.max = {hints.max_width, hints.max_height};
    return limits;
}

// A width or height of zero is refused by the server with BadValue, which surfaces as XError.
void XClient::Resize(WindowId window, int width, int height) {
    lastErrorCode = 0;
    XResizeWindow(display_, window, static_cast<unsigned>(width), static_cast<unsigned>(height));
    XSync(display_, False);
    if (lastErrorCode != 0) throw XError("cannot resize the window", lastErrorCode);
}

void XClient::MovePointer(WindowId window, int x, int y) {
    // As a mouse moves it: XTest motion on the screen, not a warp.
    const Point2 at = Position(window);
    // Screen -1 means the one the pointer is on. For a window at (100, 50), the point (20, 30)
    // becomes (120, 80) on the screen.
    XTestFakeMotionEvent(display_, -1, at.x + x, at.y + y, CurrentTime);
    XSync(display_, False);
}

void XClient::Click(WindowId window, int x, int y) {
    MovePointer(window, x, y);
    ClickHere();
}

// The pointer need not end up at (x, y): the server keeps it on the screen, and another client's
// grab can confine it. PointerOnScreen tells where it went.
void XClient::MovePointerOnScreen(int x, int y) {
    XTestFakeMotionEvent(display_, -1, x, y, CurrentTime);
    XSync(display_, False);
}

// Asks relative to the root window, so the position can be compared with what MovePointerOnScreen
// was given.
Point2 XClient::PointerOnScreen() {
    Window root = 0;
    Window child = 0;
    Point2 at;
    int windowX = 0;
    int windowY = 0;
    unsigned int buttons = 0;
    XQueryPointer(display_, DefaultRootWindow(display_), &root, &child, &at.x, &at.y, &windowX,
                  &windowY, &buttons);
    return at;
}

// Presses and releases button 1 wherever the pointer is. XSync returns once the server has taken
// the events, which says nothing of whether the program has handled them.
void XClient::ClickHere() {
    XTestFakeButtonEvent(display_, 1, True, CurrentTime);
    XSync(display_, False);
    XTestFakeButtonEvent(display_, 1, False, CurrentTime);
    XSync(display_, False);
}

// With the focus on None the server discards keys until a focus is set again.
void XClient::FocusNothing() {
    XSetInputFocus(display_, None, RevertToNone, CurrentTime);
    XSync(display_, False);
}

// Unlike FocusNothing this still delivers keys: every window of the screen lies below the root, so
// X reports them to the window under the pointer as usual.
void XClient::FocusRoot() {
    XSetInputFocus(display_, DefaultRootWindow(display_), RevertToNone, CurrentTime);
    XSync(display_, False);
}

// A plain white window of 50 x 50 pixels at (600, 600). It belongs to this connection, so it goes
// away when the client is destroyed, if not before.
WindowId XClient::CreateWindow() {
    const Window window = XCreateSimpleWindow(display_, DefaultRootWindow(display_), 600, 600, 50,
                                              50, 0, 0, 0xFFFFFF);
    XMapWindow(display_, window);
    XSync(display_, False);
    return window;
}

void XClient::FocusAndHold(WindowId window, Key key) {
    // Looked up before anything is sent, so a missing key leaves the focus as it was.
    const KeyCode code = XKeysymToKeycode(display_, SymOf(key));
    if (code == 0) throw std::runtime_error("the keyboard map has no key for this symbol");
    lastErrorCode = 0;
    XSetInputFocus(display_, window, RevertToParent, CurrentTime);
    // Sent right behind the focus request with no round trip between them, so the key can already
    // be down when the window learns of its focus. It stays down until Release.
    XTestFakeKeyEvent(display_, code, True, CurrentTime);
    XSync(display_, False);
    if (lastErrorCode != 0)
        throw XError("cannot give the window the keyboard focus", lastErrorCode);
}

// Sets the server's own repeat for its core keyboard, in milliseconds; the server then repeats a
// key that Hold keeps down.
void XClient::SetRepeatRate(int delayMs, int intervalMs) {
    XkbSetAutoRepeatRate(display_, XkbUseCoreKbd, static_cast<unsigned>(delayMs),
                         static_cast<unsigned>(intervalMs));
    XSync(display_, False);
}

// A key repeats when both the global switch and its own bit are on. The map has one bit per key
// code: code 65 is bit 1 of byte 8.
bool XClient::Repeats(Key key) {
    const KeyCode code = XKeysymToKeycode(display_, SymOf(key));
    XKeyboardState state{};
    XGetKeyboardControl(display_, &state);
    return state.global_auto_repeat == AutoRepeatModeOn &&
           (state.auto_repeats[code / 8] >> (code % 8) & 1) != 0;
}

void XClient::Destroy(WindowId window) {
    lastErrorCode = 0;
    XDestroyWindow(display_, window);
    XSync(display_, False);
    if (lastErrorCode != 0) throw XError("cannot destroy the window", lastErrorCode);
}

// Replaces the whole resource text on the root window. Xlib reads it as a program opens its
// display, so it has to be set before that program starts.
void XClient::SetResources(const std::string& text) {
    const Window root = DefaultRootWindow(display_);
    XChangeProperty(display_, root, XA_RESOURCE_MANAGER, XA_STRING, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(text.data()),
                    static_cast<int>(text.size()));
    XSync(display_, False);
}

// X refuses the focus to a window that is not viewable, so the window must be mapped first;
// GameSession takes the XError as a sign to look for the window again.
void XClient::Focus(WindowId window) {
    lastErrorCode = 0;
    XSetInputFocus(display_, window, RevertToParent, CurrentTime);
    XSync(display_, False);
    if (lastErrorCode != 0)
        throw XError("cannot give the window the keyboard focus", lastErrorCode);
}

// Sends the message a window manager sends for its close button. It is a request: the program
// decides when, and whether, the window closes.
void XClient::Close(WindowId window) {
    XEvent ev{};
    ev.xclient.type = ClientMessage;
    ev.xclient.window = window;
    ev.xclient.message_type = XInternAtom(display_, "WM_PROTOCOLS", False);
    ev.xclient.format = 32;
    ev.xclient.data.l[0] = static_cast<long>(XInternAtom(display_, "WM_DELETE_WINDOW", False));
    ev.xclient.data.l[1] = CurrentTime;
    lastErrorCode = 0;
    // With an empty event mask the event goes to the client that created the window.
    XSendEvent(display_, window, False, NoEventMask, &ev);
    XSync(display_, False);
    if (lastErrorCode != 0) throw XError("cannot ask the window to close", lastErrorCode);
}

void XClient::Press(Key key) {
    Hold(key);
    Release(key);
}

// Sends the bare key with no modifiers; a symbol that needs Shift on the keyboard map would come
// out as the unshifted one.
void XClient::Hold(Key key) {
    const KeyCode code = XKeysymToKeycode(display_, SymOf(key));
    if (code == 0) throw std::runtime_error("the keyboard map has no key for this symbol");
    XTestFakeKeyEvent(display_, code, True, CurrentTime);
    XSync(display_, False);
}

void XClient::Release(Key key) {
    const KeyCode code = XKeysymToKeycode(display_, SymOf(key));
    if (code == 0) throw std::runtime_error("the keyboard map has no key for this symbol");
    XTestFakeKeyEvent(display_, code, False, CurrentTime);
    XSync(display_, False);
}

std::optional<Capture> XClient::GrabIfReadable(WindowId window) {
    try {
        return Grab(window);
    } catch (const XError& e) {
        // X answers BadMatch when the window is unmapped or reaches off the screen, or has shrunk
        // since its size was read: states that can pass, so a caller may poll. Other errors, such
        // as a window that no longer exists, are passed on.
        if (e.Code() == BadMatch) return std::nullopt;
        throw;
    }
}

Capture XClient::Grab(WindowId window) {
    const Size size = ClientSize(window);
    // Cleared after ClientSize, which uses the same record.
    lastErrorCode = 0;
    XImage* image = XGetImage(display_, window, 0, 0, static_cast<unsigned>(size.width),
                              static_cast<unsigned>(size.height), AllPlanes, ZPixmap);
    if (!image) throw XError("cannot read the window's pixels", lastErrorCode);
    Capture c;
    c.width = size.width;
    c.height = size.height;
    c.pixels.resize(static_cast<std::size_t>(size.width) * size.height);
    // The usual 24-bit visual in 32-bit pixels is read straight from the image: pictures are taken
    // many times a second while a test watches the game, on a loaded machine too.
    if (image->bits_per_pixel == 32 && image->byte_order == LSBFirst &&
        image->red_mask == 0xff0000 && image->green_mask == 0xff00 && image->blue_mask == 0xff) {
        for (int y = 0; y < size.height; ++y) {
            // Rows are stepped by bytes_per_line, which includes any padding at their ends.
            const auto* row = reinterpret_cast<const unsigned char*>(image->data) +
                              static_cast<std::size_t>(y) * image->bytes_per_line;
            for (int x = 0; x < size.width; ++x) {
                const unsigned char* p = row + static_cast<std::size_t>(x) * 4;
                // In this layout the bytes of a pixel run blue, green, red, unused: 0xE6C337 lies
                // as 37 C3 E6 and is read as {230, 195, 55}. The fourth byte is ignored.
                c.pixels[static_cast<std::size_t>(y) * size.width + x] = {p[2], p[1], p[0]};
            }
        }
        // Frees the pixel data along with the image, so it comes after the last read; each return
        // path does it for itself.
        XDestroyImage(image);
        return c;
    }
    // Other layouts go through XGetPixel, which allows for byte order and pixel size, and have
    // each component scaled by its mask.
    for (int y = 0; y < size.height; ++y) {
        for (int x = 0; x < size.width; ++x) {
            const unsigned long p = XGetPixel(image, x, y);
            c.pixels[static_cast<std::size_t>(y) * size.width + x] = {
                Component(p, image->red_mask), Component(p, image->green_mask),
                Component(p, image->blue_mask)};
        }
    }
    XDestroyImage(image);
    return c;
}

}  // namespace e2e
