// The floor of a start-up on X: the least an Xlib program does to show a picture of the game's
// size. Opens the display, maps a window, waits for it to be exposed, puts one image and waits
// for the server to have drawn it, then prints the microseconds since LAUNCH_US (the parent's
// steady clock as it forked). Run by blockfall_loop_bench beside the game's own start-ups.
// Usage: blockfall_floor_xlib LAUNCH_US WIDTH HEIGHT
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s LAUNCH_US WIDTH HEIGHT\n", argv[0]);
        return 2;
    }
    const long long launchUs = std::atoll(argv[1]);
    const int width = std::atoi(argv[2]);
    const int height = std::atoi(argv[3]);
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "%s: cannot open the X display\n", argv[0]);
        return 1;
    }
    const int screen = DefaultScreen(display);
    const Window window =
        XCreateSimpleWindow(display, RootWindow(display, screen), 0, 0, width, height, 0, 0, 0);
    XSelectInput(display, window, ExposureMask);
    XMapWindow(display, window);
    XEvent event;
    do {
        XNextEvent(display, &event);
    } while (event.type != Expose);
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(width) * height, 0x00203040);
    XImage* image =
        XCreateImage(display, DefaultVisual(display, screen), DefaultDepth(display, screen),
                     ZPixmap, 0, reinterpret_cast<char*>(pixels.data()), width, height, 32, 0);
    XPutImage(display, window, DefaultGC(display, screen), image, 0, 0, 0, 0, width, height);
    XSync(display, False);
    const long long nowUs = std::chrono::duration_cast<std::chrono::microseconds>(
                                std::chrono::steady_clock::now().time_since_epoch())
                                .count();
    std::printf("%lld\n", nowUs - launchUs);
    image->data = nullptr;  // the vector's
    XDestroyImage(image);
    XCloseDisplay(display);
    return 0;
}
