#include "platforms/linux/bench/XTestKeys.h"

#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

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
    XTestFakeMotionEvent(dpy_, -1, wa.x, wa.y + wa.height - 1, CurrentTime);
    XSync(dpy_, False);
}

void XTestKeys::Press(KeySym sym) {
    const KeyCode code = XKeysymToKeycode(dpy_, sym);
    XTestFakeKeyEvent(dpy_, code, True, CurrentTime);
    XTestFakeKeyEvent(dpy_, code, False, CurrentTime);
    XFlush(dpy_);
}

int SendKeyScript(const char* title, const std::string& script) {
    Display* dpy = XOpenDisplay(nullptr);
    if (!dpy) return 1;
    Window target = 0;
    for (int tries = 0; tries < 1200 && !target; ++tries) {
        Window root = DefaultRootWindow(dpy), parent = 0, *children = nullptr;
        unsigned n = 0;
        if (XQueryTree(dpy, root, &root, &parent, &children, &n)) {
            for (unsigned i = 0; i < n && !target; ++i) {
                char* name = nullptr;
                if (XFetchName(dpy, children[i], &name) && name) {
                    if (std::strcmp(name, title) == 0) target = children[i];
                    XFree(name);
                }
            }
            if (children) XFree(children);
        }
        if (!target) usleep(100'000);
    }
    if (!target) {
        std::fprintf(stderr, "send-keys: no window \"%s\"\n", title);
        XCloseDisplay(dpy);
        return 1;
    }
    usleep(500'000);
    XWindowAttributes wa{};
    XGetWindowAttributes(dpy, target, &wa);
    int x = 0, y = 0;
    Window child = 0;
    XTranslateCoordinates(dpy, target, DefaultRootWindow(dpy), wa.width / 2, wa.height / 2, &x, &y,
                          &child);
    XTestFakeMotionEvent(dpy, -1, x, y, CurrentTime);
    XSync(dpy, False);
    std::size_t pos = 0;
    while (pos < script.size()) {
        const std::size_t end = std::min(script.find(' ', pos), script.size());
        std::string word = script.substr(pos, end - pos);
        pos = end + 1;
        if (word.empty()) continue;
        if (word.rfind("pause:", 0) == 0) {
            usleep(static_cast<useconds_t>(std::atoi(word.c_str() + 6)) * 1000);
            continue;
        }
        int repeat = 1;
        if (const auto star = word.find('*'); star != std::string::npos) {
            repeat = std::atoi(word.c_str() + star + 1);
            word.resize(star);
        }
        const KeyCode code = XKeysymToKeycode(dpy, XStringToKeysym(word.c_str()));
        for (int i = 0; i < repeat; ++i) {
            XTestFakeKeyEvent(dpy, code, True, CurrentTime);
            XTestFakeKeyEvent(dpy, code, False, CurrentTime);
            XFlush(dpy);
            usleep(150'000);
        }
    }
    XEvent ev{};
    ev.xclient.type = ClientMessage;
    ev.xclient.window = target;
    ev.xclient.message_type = XInternAtom(dpy, "WM_PROTOCOLS", False);
    ev.xclient.format = 32;
    ev.xclient.data.l[0] = static_cast<long>(XInternAtom(dpy, "WM_DELETE_WINDOW", False));
    ev.xclient.data.l[1] = CurrentTime;
    XSendEvent(dpy, target, False, NoEventMask, &ev);
    XSync(dpy, False);
    XCloseDisplay(dpy);
    return 0;
}

}  // namespace sdlbench
