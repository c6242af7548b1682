/*
 * Shows frames by writing them into shared-memory buffers and attaching those to the Wayland
 * surface that SDL made. The constructor takes the display and surface from SDL and binds wl_shm
 * through a private event queue. Present copies a finished frame into a free buffer, while
 * ComposeTarget lends a free buffer's pixels and PresentComposed attaches that same buffer. Both
 * ways share one buffer list and end in Attach, which marks the buffer busy. The release event
 * clears the mark, so the default queue must keep being dispatched for buffers to be used again.
 */
#include "platforms/sdl/SdlWaylandShm.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <sys/mman.h>
#include <unistd.h>
#include <wayland-client.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <utility>

#include "framework/Enlarge.h"
#include "framework/Errors.h"

namespace fw {

// The compositor's shared-memory interface, bound on a queue of our own so that SDL's event
// handling never sees the registry.
struct WaylandShmPresenter::Connection {
    // The display and the surface belong to SDL and are only borrowed; `shm` alone is destroyed
    // here.
    wl_display* display = nullptr;
    wl_surface* surface = nullptr;
    wl_shm* shm = nullptr;

    ~Connection() {
        if (shm) wl_shm_destroy(shm);
    }
};

// One buffer in a pool of shared memory of its own; busy from its attaching until the
// compositor releases it.
struct WaylandShmPresenter::Buffer {
    int width = 0;
    int height = 0;
    std::size_t bytes = 0;
    // mmap reports failure as MAP_FAILED, not null, so this start value tells the destructor that
    // nothing is mapped yet.
    void* pixels = MAP_FAILED;
    wl_buffer* buffer = nullptr;
    // The release listener holds this field's address, so a Buffer must not move. The list
    // therefore stores pointers, which may be moved as it grows.
    bool busy = false;

    ~Buffer() {
        if (buffer) wl_buffer_destroy(buffer);
        if (pixels != MAP_FAILED) munmap(pixels, bytes);
    }
};

namespace {

void OnGlobal(void* data, wl_registry* registry, std::uint32_t name, const char* interface,
              std::uint32_t /*version*/) {
    auto** shm = static_cast<wl_shm**>(data);
    // Takes the first wl_shm announced and ignores others, since `*shm` is then no longer null.
    if (!*shm && std::strcmp(interface, wl_shm_interface.name) == 0) {
        *shm = static_cast<wl_shm*>(wl_registry_bind(registry, name, &wl_shm_interface, 1));
    }
}

void OnGlobalRemoved(void*, wl_registry*, std::uint32_t) {}

const wl_registry_listener kRegistryListener{OnGlobal, OnGlobalRemoved};

void OnRelease(void* data, wl_buffer*) {
    *static_cast<bool*>(data) = false;
}

const wl_buffer_listener kBufferListener{OnRelease};

[[noreturn]] void CannotShow(const std::string& why) {
    throw FatalError("cannot show the window: " + why);
}

}  // namespace

WaylandShmPresenter::WaylandShmPresenter(SDL_Window* window)
    : window_(window), wl_(std::make_unique<Connection>()) {
    SDL_SysWMinfo info;
    // SDL checks this version before it fills the structure, so it must be set first.
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_WAYLAND) {
        CannotShow("SDL reports no Wayland surface for it");
    }
    wl_->display = info.info.wl.display;
    wl_->surface = info.info.wl.surface;
    wl_event_queue* queue = wl_display_create_queue(wl_->display);
    // The wrapper carries the private queue, so the registry made from it is on that queue from
    // its first event. Setting the queue on the display itself would also redirect objects SDL
    // creates later.
    auto* display = static_cast<wl_display*>(wl_proxy_create_wrapper(wl_->display));
    wl_proxy_set_queue(reinterpret_cast<wl_proxy*>(display), queue);
    wl_registry* registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &kRegistryListener, &wl_->shm);
    // The compositor announces its globals before it answers this round trip, so `wl_->shm` is
    // settled once it returns.
    wl_display_roundtrip_queue(wl_->display, queue);
    wl_registry_destroy(registry);
    wl_proxy_wrapper_destroy(display);
    // The buffers' events (their release) go to the default queue, which SDL dispatches.
    if (wl_->shm) wl_proxy_set_queue(reinterpret_cast<wl_proxy*>(wl_->shm), nullptr);
    // The queue goes last, after the registry is destroyed and wl_shm has moved to the default
    // queue.
    wl_event_queue_destroy(queue);
    if (!wl_->shm) CannotShow("the Wayland compositor offers no shared memory");
}

WaylandShmPresenter::~WaylandShmPresenter() = default;

bool WaylandShmPresenter::ConnectionLost() const {
    return wl_display_get_error(wl_->display) != 0;
}

// Returns a free buffer of this size if there is one. Otherwise a free one of another size is
// replaced, and the list grows only when every buffer is busy; old sizes so disappear as new
// frames need room.
WaylandShmPresenter::Buffer& WaylandShmPresenter::FreeBuffer(int width, int height) {
    std::unique_ptr<Buffer>* slot = nullptr;
    for (auto& b : buffers_) {
        if (b->busy) continue;
        if (b->width == width && b->height == height) return *b;
        slot = &b;  // free but of another size: made anew
    }
    if (!slot) slot = &buffers_.emplace_back();
    auto b = std::make_unique<Buffer>();
    b->width = width;
    b->height = height;
    // Four bytes a pixel: 640 x 480 takes 1,228,800 bytes. The cast comes first so that the
    // product is formed in size_t.
    b->bytes = static_cast<std::size_t>(width) * height * 4;
    const int fd = memfd_create("blockfall-frame", MFD_CLOEXEC);
    if (fd < 0 || ftruncate(fd, static_cast<off_t>(b->bytes)) != 0) {
        if (fd >= 0) close(fd);
        CannotShow("no shared memory for its frames");
    }
    // MAP_SHARED is needed for the compositor to see what is written here; a private mapping would
    // keep the pixels in this process.
    b->pixels = mmap(nullptr, b->bytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (b->pixels == MAP_FAILED) {
        close(fd);
        CannotShow("no shared memory for its frames");
    }
    wl_shm_pool* pool = wl_shm_create_pool(wl_->shm, fd, static_cast<std::int32_t>(b->bytes));
    b->buffer =
        wl_shm_pool_create_buffer(pool, 0, width, height, width * 4, WL_SHM_FORMAT_XRGB8888);
    // The buffer keeps the pool's memory alive, and the mapping and the request hold the file
    // independently of `fd`, so both can be let go here.
    wl_shm_pool_destroy(pool);
    close(fd);
    wl_buffer_add_listener(b->buffer, &kBufferListener, &b->busy);
    *slot = std::move(b);
    return **slot;
}

int WaylandShmPresenter::WindowScale() const {
    int windowW = 0;
    int windowH = 0;
    int pixelW = 0;
    int pixelH = 0;
    SDL_GetWindowSize(window_, &windowW, &windowH);
    SDL_GetWindowSizeInPixels(window_, &pixelW, &pixelH);
    // Integer division rounds down: 1600 pixels over 800 units give 2, 1200 over 800 give 1. A
    // window without width counts as scale 1.
    return windowW > 0 ? std::max(1, pixelW / windowW) : 1;
}

void WaylandShmPresenter::Present(const Bitmap& frame) {
    scale_ = WindowScale();
    // A buffer must be a whole multiple of the scale; the frame covers the window.
    const int width = frame.Width() * scale_;
    const int height = frame.Height() * scale_;
    // Usually two buffers take turns: the compositor gives one back as it takes the next.
    Buffer& b = FreeBuffer(width, height);
    // The last argument is the row length in bytes: a 320-pixel row at scale 2 is 640 pixels, or
    // 2560 bytes.
    Enlarge(frame, scale_, static_cast<std::uint32_t*>(b.pixels), width, height, width * 4);
    Attach(b);
}

std::uint32_t* WaylandShmPresenter::ComposeTarget(int width, int height) {
    // Any earlier loan is dropped first. Its buffer was never marked busy, so it is simply free
    // again.
    composed_ = nullptr;
    if (WindowScale() != 1) return nullptr;
    composed_ = &FreeBuffer(width, height);
    return static_cast<std::uint32_t*>(composed_->pixels);
}

void WaylandShmPresenter::PresentComposed() {
    if (!composed_) return;
    scale_ = 1;
    // The exchange ends the loan, so a second call without a new ComposeTarget does nothing.
    Attach(*std::exchange(composed_, nullptr));
}

void WaylandShmPresenter::Attach(Buffer& b) {
    b.busy = true;
    wl_surface_attach(wl_->surface, b.buffer, 0, 0);
    // Attach and damage are pending until the commit. The oversized rectangle covers the whole
    // surface at any size, and the flush sends the requests now instead of with some later one.
    wl_surface_damage(wl_->surface, 0, 0, INT32_MAX, INT32_MAX);
    wl_surface_commit(wl_->surface);
    wl_display_flush(wl_->display);
}

}  // namespace fw
