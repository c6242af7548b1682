/*
 * Drives the benchmark's input over its own X connection: the constructor opens the default
 * display or throws, PointAt or FocusCompositor then gets the keyboard to the right window, and
 * Press sends keys to whichever window has it.
 */
#include "platforms/linux/bench/XTestKeys.h"

#include <X11/extensions/XTest.h>

#include "framework/Errors.h"

namespace sdlbench {

XTestKeys::XTestKeys() : dpy_(XOpenDisplay(nullptr)) {
    if (!dpy_) throw fw::FatalError("loop bench: cannot open the X display");
}

XTestKeys::~XTestKeys() {
    XCloseDisplay(dpy_);
}

void XTestKeys::PointAt(int x, int y) {
    XTestFakeMotionEvent(dpy_, -1, x, y, CurrentTime);
    // Waits until the server has handled the motion, so that a key sent next finds the pointer in
    // place.
    XSync(dpy_, False);
}

void XTestKeys::FocusCompositor() {
    // The compositor's output is the one window shown on the X display.
    Window output = 0;
    Window root = DefaultRootWindow(dpy_), parent = 0, *children = nullptr;
    unsigned n = 0;
    if (XQueryTree(dpy_, root, &root, &parent, &children, &n)) {
        for (unsigned i = 0; i < n && !output; ++i) {
            XWindowAttributes a{};
            if (XGetWindowAttributes(dpy_, children[i], &a) && a.map_state == IsViewable) {
                output = children[i];
            }
        }
        if (children) XFree(children);
    }
    if (!output) throw fw::FatalError("loop bench: no compositor window on the X display");
    XWindowAttributes wa{};
    XGetWindowAttributes(dpy_, output, &wa);
    XSetInputFocus(dpy_, output, RevertToParent, CurrentTime);
    // The last row inside the window: with y 0 and height 768, row 767.
    XTestFakeMotionEvent(dpy_, -1, wa.x, wa.y + wa.height - 1, CurrentTime);
    XSync(dpy_, False);
}

void XTestKeys::Press(KeySym sym) {
    const KeyCode code = XKeysymToKeycode(dpy_, sym);
    XTestFakeKeyEvent(dpy_, code, True, CurrentTime);
    XTestFakeKeyEvent(dpy_, code, False, CurrentTime);
    // Sends both events off without waiting for the server, as XSync would.
    XFlush(dpy_);
}

}  // namespace sdlbench
