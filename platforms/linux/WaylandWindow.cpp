/*
 * Runs one window on a Wayland compositor through libdecor and feeds the game its input. The
 * constructor connects and collects the globals, OpenWindow creates the surface and waits for its
 * first configure, and from then on WaitEvent and the two ways of presenting do the work.
 * Callbacks do not act on the game: they update State or push onto its event queue, which
 * WaitEvent empties. Dispatch waits on the connection and runs the callbacks, then turns a lost
 * connection or a libdecor error into a FatalError. The buffer scale is settled as each frame is
 * begun, from the outputs the surface is on.
 */
#include "platforms/linux/WaylandWindow.h"

#include <dirent.h>
#include <fcntl.h>
#include <libdecor.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>
#include <wayland-client.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string_view>
#include <utility>
#include <vector>

#include "framework/Clock.h"
#include "framework/Enlarge.h"
#include "framework/Errors.h"
#include "platforms/linux/PollTimeout.h"
#include "platforms/linux/SdlPads.h"
#include "platforms/linux/WaylandBuffers.h"
#include "platforms/linux/WaylandSeat.h"

namespace fw {

namespace {

// A termination signal (SIGTERM, SIGINT) ends the message loop as closing the window does: the
// handler writes to a pipe that the wait for the compositor watches as well.
int signalPipe[2] = {-1, -1};

// Only write is called, which is allowed inside a signal handler, and errno is put back for the
// code that was interrupted. The pipe does not block: when it is full the byte is dropped, and
// those already waiting do the same job.
void OnTerminationSignal(int) {
    const int saved = errno;
    const char byte = 1;
    [[maybe_unused]] const ssize_t n = write(signalPipe[1], &byte, 1);
    errno = saved;
}

// What libdecor reported as its error, if it did: libdecor gives no way to tell whose.
std::string decorError;

// Whether libdecor will find a plugin to draw decorations with: a shared object in its plugin
// folder.
bool DecorPluginFound() {
    // The environment variable takes the place of the built-in folder; the two are not searched
    // together.
    const char* named = std::getenv("LIBDECOR_PLUGIN_DIR");
    const std::string dir = named ? named : BLOCKFALL_LIBDECOR_PLUGIN_DIR;
    DIR* d = opendir(dir.c_str());
    if (!d) return false;
    bool found = false;
    while (const dirent* e = readdir(d)) {
        const std::string_view name = e->d_name;
        // Only the name is looked at, and it needs something before the suffix: "a.so" counts,
        // ".so" and "a.so.0" do not.
        if (name.size() > 3 && name.substr(name.size() - 3) == ".so") found = true;
    }
    closedir(d);
    return found;
}

// libdecor_new with stderr closed: without a plugin libdecor says so in two lines of its own,
// which mean nothing where the compositor draws the title bar.
libdecor* NewDecorQuietly(wl_display* display, libdecor_interface* iface) {
    // Flushing on both sides of the call keeps the streams apart: text buffered earlier still
    // reaches the real stderr, and what libdecor wrote goes to /dev/null before the descriptor is
    // put back.
    std::fflush(stderr);
    const int saved = dup(STDERR_FILENO);
    const int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
    // Without a saved copy stderr could not be restored, so it is then left as it is and libdecor
    // may speak.
    if (saved >= 0 && null >= 0) dup2(null, STDERR_FILENO);
    libdecor* decor = libdecor_new(display, iface);
    std::fflush(stderr);
    if (saved >= 0) {
        dup2(saved, STDERR_FILENO);
        close(saved);
    }
    if (null >= 0) close(null);
    return decor;
}

[[noreturn]] void CannotOpen(const std::string& why) {
    throw FatalError("cannot open a window: " + why);
}

[[noreturn]] void CannotShow(const std::string& why) {
    throw FatalError("cannot show the window: " + why);
}

}  // namespace

// One monitor as the compositor describes it. Each lives in its own unique_ptr so that its address
// survives growth of the list: the output's listener and State::entered both hold bare pointers to
// it. `name` is the registry's number for it, needed to recognise its removal, and `refreshHz`
// stays 0 until a current mode is told.
struct Output {
    WaylandWindow::State* window = nullptr;
    wl_output* output = nullptr;
    std::uint32_t name = 0;
    int scale = 1;
    int refreshHz = 0;
};

// Everything the callbacks and the window share. The listeners are given its address, so it lives
// on the heap and does not move.
struct WaylandWindow::State {
    wl_display* display = nullptr;
    wl_registry* registry = nullptr;
    wl_compositor* compositor = nullptr;
    wl_shm* shm = nullptr;
    std::unique_ptr<WaylandSeat> seat;
    std::vector<std::unique_ptr<Output>> outputs;
    bool serverDecorations = false;  // the compositor offers to draw the title bar itself
    bool decorPlugin = false;        // libdecor has a plugin to draw it with
    libdecor* decor = nullptr;
    libdecor_frame* frame = nullptr;
    wl_surface* surface = nullptr;
    std::string appId;

    // The window: its size in window units (the form's pixels), the scale of its buffers, the
    // outputs it is on.
    int width = 0;
    int height = 0;
    int minWidth = 0;
    int minHeight = 0;
    // The size the window has when neither maximised nor tiled, which it takes back when the
    // compositor leaves the size to it again.
    int floatingWidth = 0;
    int floatingHeight = 0;
    int scale = 1;
    // Set by the first configure and not cleared again; until then nothing may be attached.
    bool configured = false;
    // False while maximised, fullscreen or tiled, when the compositor rules the size.
    bool floating = true;
    // Points into `outputs` without owning; an output must leave this list before it is destroyed.
    std::vector<Output*> entered;

    std::unique_ptr<ShmBuffers> buffers;
    // The buffer handed out by ComposeTarget and not yet presented; it belongs to `buffers`.
    ShmBuffer* composed = nullptr;
    bool framePresented = false;  // the controllers start after the first frame
    SdlPads pads;

    std::deque<InputEvent> events;
    struct sigaction previousTerm {};
    struct sigaction previousInt {};
    bool signalsCaught = false;

    // The order matters: the signal handling goes back first, buffers and seat go before the
    // shared memory and compositor they came from, the frame before its surface and libdecor's
    // context, and the connection last, since all the other objects live on it. The constructor
    // can throw half-way with this object already built, so handles are tested before they are
    // destroyed.
    ~State() {
        if (signalsCaught) {
            sigaction(SIGTERM, &previousTerm, nullptr);
            sigaction(SIGINT, &previousInt, nullptr);
        }
        buffers.reset();
        if (frame) libdecor_frame_unref(frame);
        if (surface) wl_surface_destroy(surface);
        if (decor) libdecor_unref(decor);
        seat.reset();
        for (auto& o : outputs) wl_output_destroy(o->output);
        if (shm) wl_shm_destroy(shm);
        if (compositor) wl_compositor_destroy(compositor);
        if (registry) wl_registry_destroy(registry);
        if (display) wl_display_disconnect(display);
    }

    void Push(InputEvent::Kind kind, std::uint16_t key = 0) {
        events.push_back(InputEvent{kind, key, SteadyClock().nowUs()});
    }

    // The largest scale wins, so a window across outputs of scale 1 and 2 is drawn at 2 and stays
    // sharp on both. With no outputs entered the result is 1, so the presenting methods test for
    // that case and keep the last scale instead.
    int ScaleOfOutputs() const {
        int n = 1;
        for (const Output* o : entered) n = std::max(n, o->scale);
        return n;
    }

    void Attach(ShmBuffer& b);
    void CommitSize();
};

namespace {

// ----- the registry

void OnOutputGeometry(void*, wl_output*, std::int32_t, std::int32_t, std::int32_t, std::int32_t,
                      std::int32_t, const char*, const char*, std::int32_t) {}

void OnOutputMode(void* data, wl_output*, std::uint32_t flags, std::int32_t, std::int32_t,
                  std::int32_t refreshMilliHz) {
    // An output may list modes it is not using. The rate comes in thousandths of a hertz and is
    // rounded to the nearest: 59940 becomes 60.
    if (flags & WL_OUTPUT_MODE_CURRENT) {
        static_cast<Output*>(data)->refreshHz = (refreshMilliHz + 500) / 1000;
    }
}

// The output's new settings are complete. A scale that changes the window's is shown at once,
// whatever the game is doing: nothing else may repaint the window for a long time (the start
// screen, a pause), and until then the compositor enlarges the old frame with smoothing.
void OnOutputDone(void* data, wl_output*) {
    const Output* o = static_cast<Output*>(data);
    WaylandWindow::State* s = o->window;
    const bool on = std::find(s->entered.begin(), s->entered.end(), o) != s->entered.end();
    // `scale` itself is left alone here; the repaint that follows reads the new one.
    if (on && s->ScaleOfOutputs() != s->scale) s->Push(InputEvent::Kind::Exposed);
}

void OnOutputScale(void* data, wl_output*, std::int32_t factor) {
    static_cast<Output*>(data)->scale = std::max(1, factor);
}

// These two events begin with version 4, and outputs are bound at 2 at most; the listener table
// has places for them all the same.
void OnOutputName(void*, wl_output*, const char*) {}
void OnOutputDescription(void*, wl_output*, const char*) {}

const wl_output_listener kOutputListener{OnOutputGeometry, OnOutputMode, OnOutputDone,
                                         OnOutputScale,    OnOutputName, OnOutputDescription};

// Called for each global at the start and for those that appear later. The first compositor,
// shared memory and seat are kept and further ones ignored, while outputs are all collected.
void OnGlobal(void* data, wl_registry* registry, std::uint32_t name, const char* interface,
              std::uint32_t version) {
    auto* s = static_cast<WaylandWindow::State*>(data);
    // The version asked for is the lower of the offered one and a cap. At version 4 a surface
    // sends only enter and leave, the two events kSurfaceListener handles; version 6 adds more.
    if (std::strcmp(interface, wl_compositor_interface.name) == 0 && !s->compositor) {
        s->compositor = static_cast<wl_compositor*>(
            wl_registry_bind(registry, name, &wl_compositor_interface, std::min(version, 4u)));
    } else if (std::strcmp(interface, wl_shm_interface.name) == 0 && !s->shm) {
        s->shm = static_cast<wl_shm*>(wl_registry_bind(registry, name, &wl_shm_interface, 1));
    } else if (std::strcmp(interface, wl_seat_interface.name) == 0 && !s->seat) {
        // Version 4 tells the repeat timing.
        auto* seat = static_cast<wl_seat*>(
            wl_registry_bind(registry, name, &wl_seat_interface, std::min(version, 5u)));
        s->seat = std::make_unique<WaylandSeat>(seat, s->compositor, s->shm, s->events, s->scale);
    } else if (std::strcmp(interface, "zxdg_decoration_manager_v1") == 0) {
        // The manager is not bound here, only its presence noted, for the constructor's check that
        // something can draw a title bar.
        s->serverDecorations = true;
    } else if (std::strcmp(interface, wl_output_interface.name) == 0) {
        auto o = std::make_unique<Output>();
        o->window = s;
        o->name = name;
        // Version 2 tells the scale.
        o->output = static_cast<wl_output*>(
            wl_registry_bind(registry, name, &wl_output_interface, std::min(version, 2u)));
        wl_output_add_listener(o->output, &kOutputListener, o.get());
        s->outputs.push_back(std::move(o));
    }
}

// A number that matches no output is some other global and is ignored. The output is taken out of
// `entered` before it is freed, or the next look at the scale would read freed memory.
void OnGlobalRemoved(void* data, wl_registry*, std::uint32_t name) {
    auto* s = static_cast<WaylandWindow::State*>(data);
    auto& outs = s->outputs;
    for (auto it = outs.begin(); it != outs.end(); ++it) {
        if ((*it)->name != name) continue;
        s->entered.erase(std::remove(s->entered.begin(), s->entered.end(), it->get()),
                         s->entered.end());
        wl_output_destroy((*it)->output);
        outs.erase(it);
        return;
    }
}

const wl_registry_listener kRegistryListener{OnGlobal, OnGlobalRemoved};

// ----- the surface and its frame

void OnSurfaceEnter(void* data, wl_surface*, wl_output* output) {
    auto* s = static_cast<WaylandWindow::State*>(data);
    for (auto& o : s->outputs) {
        if (o->output == output) s->entered.push_back(o.get());
    }
    s->Push(InputEvent::Kind::Exposed);
}

void OnSurfaceLeave(void* data, wl_surface*, wl_output* output) {
    auto* s = static_cast<WaylandWindow::State*>(data);
    s->entered.erase(std::remove_if(s->entered.begin(), s->entered.end(),
                                    [&](const Output* o) { return o->output == output; }),
                     s->entered.end());
    s->Push(InputEvent::Kind::Exposed);
}

const wl_surface_listener kSurfaceListener{OnSurfaceEnter, OnSurfaceLeave};

// The text is only stored: Dispatch throws it once libdecor has returned, so no exception passes
// through the library's C code.
void OnDecorError(libdecor*, libdecor_error, const char* message) {
    decorError = message ? message : "libdecor failed";
}

libdecor_interface DecorInterface() {
    // Empty braces set the reserved entries of the table to null; naming the rest frees the code
    // from their order.
    libdecor_interface i{};
    i.error = OnDecorError;
    return i;
}

// libdecor keeps the pointer to this table, so it must outlive the context.
libdecor_interface kDecorInterface = DecorInterface();

// Answers the compositor's proposal of a state and size. The size is chosen, raised to the minimum
// and committed together with `configuration`, which acknowledges the proposal; the game then
// hears of a new size or is asked to repaint.
void OnFrameConfigure(libdecor_frame* frame, libdecor_configuration* configuration, void* data) {
    auto* s = static_cast<WaylandWindow::State*>(data);
    libdecor_window_state windowState = LIBDECOR_WINDOW_STATE_NONE;
    if (!libdecor_configuration_get_window_state(configuration, &windowState)) {
        windowState = LIBDECOR_WINDOW_STATE_NONE;
    }
    // Other bits, such as the one for an active window, do not count: active alone is floating,
    // active and maximised is not.
    s->floating =
        (windowState & (LIBDECOR_WINDOW_STATE_MAXIMIZED | LIBDECOR_WINDOW_STATE_FULLSCREEN |
                        LIBDECOR_WINDOW_STATE_TILED_LEFT | LIBDECOR_WINDOW_STATE_TILED_RIGHT |
                        LIBDECOR_WINDOW_STATE_TILED_TOP | LIBDECOR_WINDOW_STATE_TILED_BOTTOM)) == 0;
    int w = 0;
    int h = 0;
    // No size given: the window takes its floating size.
    if (!libdecor_configuration_get_content_size(configuration, frame, &w, &h) || w <= 0 ||
        h <= 0) {
        w = s->floatingWidth;
        h = s->floatingHeight;
    }
    // The window may thus come out larger than the compositor proposed: 500 wide with a minimum of
    // 640 gives 640.
    w = std::max(w, s->minWidth);
    h = std::max(h, s->minHeight);
    libdecor_state* state = libdecor_state_new(w, h);
    libdecor_frame_commit(frame, state, configuration);
    libdecor_state_free(state);
    // Compared before the new size is stored, or no change would ever show.
    const bool resized = w != s->width || h != s->height;
    s->width = w;
    s->height = h;
    // A size taken while maximised or tiled is not remembered, so the window can return to its
    // earlier one.
    if (s->floating) {
        s->floatingWidth = w;
        s->floatingHeight = h;
    }
    s->configured = true;
    if (resized) {
        InputEvent ev{InputEvent::Kind::Resized, 0, SteadyClock().nowUs()};
        ev.width = w;
        ev.height = h;
        s->events.push_back(ev);
    } else {
        // The first configure often carries no size; the window then keeps the one it was opened
        // with, and this event brings about the first frame.
        s->Push(InputEvent::Kind::Exposed);
    }
}

// Nothing is closed here; the game gets a Quit event, the same as for a termination signal.
void OnFrameClose(libdecor_frame*, void* data) {
    static_cast<WaylandWindow::State*>(data)->Push(InputEvent::Kind::Quit);
}

// libdecor calls this when changes it has made to the frame need a commit of the surface to take
// effect.
void OnFrameCommit(libdecor_frame*, void* data) {
    wl_surface_commit(static_cast<WaylandWindow::State*>(data)->surface);
}

void OnFrameDismissPopup(libdecor_frame*, const char*, void*) {}

libdecor_frame_interface FrameInterface() {
    libdecor_frame_interface i{};
    i.configure = OnFrameConfigure;
    i.close = OnFrameClose;
    i.commit = OnFrameCommit;
    i.dismiss_popup = OnFrameDismissPopup;
    return i;
}

libdecor_frame_interface kFrameInterface = FrameInterface();

}  // namespace

// Shows a buffer whose size must already fit `scale`. It is marked busy before the compositor can
// see it, so Free passes it over until the release event. The damage covers the whole surface,
// whatever its size, and the flush sends the frame now instead of at the next wait.
void WaylandWindow::State::Attach(ShmBuffer& b) {
    b.busy = true;
    wl_surface_set_buffer_scale(surface, scale);
    wl_surface_attach(surface, b.buffer, 0, 0);
    wl_surface_damage(surface, 0, 0, INT32_MAX, INT32_MAX);
    wl_surface_commit(surface);
    wl_display_flush(display);
    framePresented = true;
}

void WaylandWindow::State::CommitSize() {
    // Before the first configure there is nothing to resize, and when not floating the size is the
    // compositor's to choose.
    if (!frame || !configured || !floating) return;
    libdecor_state* state = libdecor_state_new(width, height);
    // A null configuration marks a change of the window's own, not an answer to the compositor.
    libdecor_frame_commit(frame, state, nullptr);
    libdecor_state_free(state);
}

WaylandWindow::WaylandWindow(const std::string& appId) : s_(std::make_unique<State>()) {
    s_->appId = appId;
    // The pipe belongs to the process: it is made once and used again by a later window. If it
    // cannot be made, both ends stay at -1 and the signals keep their former handling.
    if (signalPipe[0] < 0 && pipe2(signalPipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        signalPipe[0] = signalPipe[1] = -1;
    }
    if (signalPipe[0] >= 0) {
        struct sigaction act {};
        act.sa_handler = OnTerminationSignal;
        sigemptyset(&act.sa_mask);
        act.sa_flags = SA_RESTART;
        sigaction(SIGTERM, &act, &s_->previousTerm);
        sigaction(SIGINT, &act, &s_->previousInt);
        s_->signalsCaught = true;
    }
    s_->display = wl_display_connect(nullptr);
    if (!s_->display) {
        CannotOpen("no usable display (cannot connect to the Wayland compositor)");
    }
    s_->registry = wl_display_get_registry(s_->display);
    wl_registry_add_listener(s_->registry, &kRegistryListener, s_.get());
    // The globals, then what they tell at once (outputs' scales, the seat's keyboard).
    if (wl_display_roundtrip(s_->display) < 0 || wl_display_roundtrip(s_->display) < 0) {
        CannotOpen("the Wayland compositor closed the connection");
    }
    if (!s_->compositor) CannotOpen("the Wayland compositor offers no surfaces");
    if (!s_->shm) CannotShow("the Wayland compositor offers no shared memory");
    // Having no seat is accepted: the window then gets no keyboard events, key repeats or arrow.
    if (s_->seat && !s_->seat->Usable()) CannotOpen("xkbcommon could not be initialised");
    // A window nothing decorates could be neither moved nor closed with the mouse: refused here,
    // so that X11 is tried instead.
    s_->decorPlugin = DecorPluginFound();
    if (!s_->decorPlugin && !s_->serverDecorations) {
        CannotOpen(
            "the Wayland compositor draws no title bars and libdecor has no plugin to draw one "
            "(install libdecor-0-plugin-1-cairo)");
    }
    s_->buffers = std::make_unique<ShmBuffers>(s_->shm);
}

WaylandWindow::~WaylandWindow() = default;

void WaylandWindow::OpenWindow(const WindowSpec& window) {
    // The opening size also becomes the smallest size and the one to return to.
    s_->width = s_->minWidth = s_->floatingWidth = window.clientWidth;
    s_->height = s_->minHeight = s_->floatingHeight = window.clientHeight;
    // The window starts at the largest scale of the outputs, as it will most likely show there;
    // it follows the outputs it enters from then on.
    for (const auto& o : s_->outputs) s_->scale = std::max(s_->scale, o->scale);
    s_->surface = wl_compositor_create_surface(s_->compositor);
    wl_surface_add_listener(s_->surface, &kSurfaceListener, s_.get());
    s_->decor = s_->decorPlugin ? libdecor_new(s_->display, &kDecorInterface)
                                : NewDecorQuietly(s_->display, &kDecorInterface);
    if (!s_->decor) CannotOpen("libdecor could not be initialised");
    s_->frame = libdecor_decorate(s_->decor, s_->surface, &kFrameInterface, s_.get());
    if (!s_->frame) CannotOpen("the Wayland compositor offers no toplevel windows");
    libdecor_frame_set_title(s_->frame, window.caption.c_str());
    if (!s_->appId.empty()) libdecor_frame_set_app_id(s_->frame, s_->appId.c_str());
    libdecor_frame_set_min_content_size(s_->frame, s_->minWidth, s_->minHeight);
    // Mapping asks the compositor for the first configure, whose answer sets `configured` in
    // OnFrameConfigure.
    libdecor_frame_map(s_->frame);
    wl_display_flush(s_->display);
    // A buffer may be attached only once the compositor has configured the window.
    const std::int64_t deadline = SteadyClock().nowUs() + 10'000'000;
    while (!s_->configured) {
        if (SteadyClock().nowUs() > deadline) {
            CannotShow("the Wayland compositor never configured it");
        }
        // Other events met during this wait stay on the queue for WaitEvent. The deadline, ten
        // seconds from the mapping, also bounds each sleep.
        Dispatch(deadline);
    }
}

void WaylandWindow::SetCaption(const std::string& caption) {
    if (s_->frame) libdecor_frame_set_title(s_->frame, caption.c_str());
}

// The minimum only grows: a request for 800 followed by one for 600 leaves it at 800. No Resized
// event is queued for a size the caller chose itself.
void WaylandWindow::SetClientSize(int width, int height) {
    s_->minWidth = std::max(s_->minWidth, width);
    s_->minHeight = std::max(s_->minHeight, height);
    if (s_->frame) libdecor_frame_set_min_content_size(s_->frame, s_->minWidth, s_->minHeight);
    if (width == s_->width && height == s_->height) return;
    if (!s_->floating) return;  // it takes the size the compositor gives it
    s_->width = s_->floatingWidth = width;
    s_->height = s_->floatingHeight = height;
    s_->CommitSize();
}

[[noreturn]] void WaylandWindow::ConnectionLost() const {
    throw FatalError("lost the connection to the Wayland compositor");
}

// Waits once, until the connection, the signal pipe or a controller descriptor is readable or the
// deadline passes, and runs the callbacks for what came in. The result tells only whether a
// controller descriptor was readable; it may return early with nothing done, so callers loop.
bool WaylandWindow::Dispatch(std::int64_t deadlineUs) {
    wl_display* d = s_->display;
    // Preparing to read fails while events are still queued, so those are dispatched first. Once
    // it succeeds, it must be matched by exactly one read or cancel, which is why the failing
    // flush and the idle branch both cancel.
    while (wl_display_prepare_read(d) != 0) {
        if (wl_display_dispatch_pending(d) < 0) ConnectionLost();
    }
    // EAGAIN means the socket is full for now; the remaining requests stay buffered for a later
    // flush.
    if (wl_display_flush(d) < 0 && errno != EAGAIN) {
        wl_display_cancel_read(d);
        ConnectionLost();
    }
    const auto& watches = s_->pads.WatchFds();
    pollfd p[4] = {{wl_display_get_fd(d), POLLIN, 0},
                   {signalPipe[0], POLLIN, 0},
                   {watches[0], POLLIN, 0},
                   {watches[1], POLLIN, 0}};
    timespec wait{};
    timespec* timeout = PollTimeout(deadlineUs, wait);
    // A descriptor of -1 is left out by ppoll.
    const int ready = ppoll(p, 4, timeout, nullptr);
    // A signal makes ppoll return -1 even with SA_RESTART. The read is then cancelled, and the
    // byte in the pipe ends the next wait at once.
    if (ready > 0 && (p[0].revents & (POLLIN | POLLHUP | POLLERR)) != 0) {
        if (wl_display_read_events(d) < 0) ConnectionLost();
    } else {
        wl_display_cancel_read(d);
    }
    if (ready > 0 && (p[1].revents & POLLIN) != 0) {
        char drained[16];
        // Emptying the pipe turns several signals into one Quit and keeps the next wait from
        // waking for them again.
        while (read(signalPipe[0], drained, sizeof drained) > 0) {
        }
        s_->Push(InputEvent::Kind::Quit);
    }
    if (wl_display_dispatch_pending(d) < 0) ConnectionLost();
    // A timeout of 0 lets libdecor handle its own work without waiting.
    if (s_->decor) libdecor_dispatch(s_->decor, 0);
    // Checked again because an error may also have come up during libdecor's turn.
    if (wl_display_get_error(d) != 0) ConnectionLost();
    if (!decorError.empty()) CannotShow("libdecor: " + decorError);
    return ready > 0 && ((p[2].revents | p[3].revents) & POLLIN) != 0;
}

// Gives the next event, or nothing once the timeout has passed. Each turn tries the queue, then a
// due key repeat, then a due controller poll or the deadline, and only then sleeps. A negative
// timeout waits without end; a timeout of 0 still reads what has arrived before giving up.
std::optional<InputEvent> WaylandWindow::WaitEvent(std::int64_t timeoutUs) {
    const SteadyClock clock;
    const std::int64_t deadline = timeoutUs < 0 ? -1 : clock.nowUs() + timeoutUs;
    if (s_->framePresented && !s_->pads.Started()) s_->pads.Start(clock.nowUs(), s_->events);
    for (;;) {
        if (!s_->events.empty()) {
            const InputEvent ev = s_->events.front();
            s_->events.pop_front();
            return ev;
        }
        std::int64_t now = clock.nowUs();
        if (s_->seat) {
            if (auto repeat = s_->seat->TakeRepeat(now)) return repeat;
        }
        const auto poll = s_->pads.NextPollUs();
        if ((poll && now >= *poll) || (deadline >= 0 && now >= deadline)) {
            // Whatever has come in by now is read without waiting, and before the controllers'
            // poll: a loss of focus, say, before the presses that followed it.
            const bool watchReadable = Dispatch(now);
            s_->pads.Service(clock.nowUs(), watchReadable, s_->events);
            // Events that the last look brought in come before the timeout: with any on the queue,
            // the next turn returns the first.
            if (s_->events.empty() && deadline >= 0 && clock.nowUs() >= deadline) {
                return std::nullopt;
            }
            continue;
        }
        std::int64_t wake = deadline;
        const auto due = s_->seat ? s_->seat->RepeatDueUs() : std::nullopt;
        // The earliest time wins, and -1 gives way to any. With no deadline, a repeat due at
        // 500000 and a poll at 480000, the sleep ends at 480000.
        for (const auto at : {due, poll}) {
            if (at && (wake < 0 || *at < wake)) wake = *at;
        }
        if (Dispatch(wake)) s_->pads.Service(clock.nowUs(), true, s_->events);
    }
}

// Lets the game draw straight into a shared buffer, which spares a copy. That works only at scale
// 1, where window units and buffer pixels agree; a null result leaves the frame to Present. The
// buffer is not busy until PresentComposed attaches it, and it may still hold an older frame's
// pixels.
Bitmap* WaylandWindow::ComposeTarget(int width, int height) {
    s_->composed = nullptr;
    if (!s_->configured) return nullptr;
    // On no output, such as before the first frame, the last scale is kept instead of falling back
    // to 1.
    s_->scale = s_->entered.empty() ? s_->scale : s_->ScaleOfOutputs();
    if (s_->scale != 1) return nullptr;
    s_->composed = &s_->buffers->Free(width, height);
    target_ = Bitmap(static_cast<std::uint32_t*>(s_->composed->pixels), width, height);
    return &target_;
}

void WaylandWindow::PresentComposed() {
    if (!s_->composed) return;
    // The pointer is cleared as it is used, so a second call without a new ComposeTarget does
    // nothing.
    s_->Attach(*std::exchange(s_->composed, nullptr));
}

void WaylandWindow::Present(const Bitmap& frame) {
    if (!s_->configured) return;
    s_->scale = s_->entered.empty() ? s_->scale : s_->ScaleOfOutputs();
    const int n = s_->scale;
    // A buffer must be a whole multiple of the scale; the frame covers the window.
    const int width = frame.Width() * n;
    // At scale 2 a frame of 640 by 480 fills a buffer of 1280 by 960, with rows of 5120 bytes.
    const int height = frame.Height() * n;
    // Usually two buffers take turns: the compositor gives one back as it takes the next.
    ShmBuffer& b = s_->buffers->Free(width, height);
    Enlarge(frame, n, static_cast<std::uint32_t*>(b.pixels), width, height, width * 4);
    s_->Attach(b);
}

// The controllers repeat at the keyboard's timing; the default serves without a seat or until the
// compositor has told its own.
PadRepeatTiming WaylandWindow::PadRepeat() const {
    const auto seat = s_->seat ? s_->seat->Repeat() : std::nullopt;
    return seat ? *seat : kDefaultPadRepeat;
}

// An output showing the window is preferred, then any output with a known rate, then 60. With
// several entered, the one entered first decides if its rate is known.
int WaylandWindow::RefreshHz() const {
    const std::vector<Output*>& on = s_->entered;
    for (const Output* o : on) {
        if (o->refreshHz > 0) return o->refreshHz;
    }
    for (const auto& o : s_->outputs) {
        if (o->refreshHz > 0) return o->refreshHz;
    }
    return 60;
}

}  // namespace fw
