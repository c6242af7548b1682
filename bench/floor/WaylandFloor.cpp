// The floor of a start-up under Wayland: the least a wayland-client program does to show a
// picture of the game's size. Binds the compositor, shared memory and xdg-shell, makes a
// toplevel, waits for its first configure, attaches one shared-memory buffer, commits and
// flushes (as the game's presenter does), then prints the microseconds since LAUNCH_US (the
// parent's steady clock as it forked). Run by blockfall_loop_bench beside the game's own
// start-ups.
// Usage: blockfall_floor_wayland LAUNCH_US WIDTH HEIGHT
#include <sys/mman.h>
#include <unistd.h>
#include <wayland-client.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "xdg-shell-client-protocol.h"

namespace {

struct Globals {
    wl_compositor* compositor = nullptr;
    wl_shm* shm = nullptr;
    xdg_wm_base* wmBase = nullptr;
};

// Runs for each global the registry announces while main() waits in its first roundtrip.
// Interfaces are matched by name and bound with the registry's number for them; a global that
// matches none is passed over, so a pointer still null after the roundtrip means that the
// compositor did not offer it.
void OnGlobal(void* data, wl_registry* registry, std::uint32_t name, const char* interface,
              std::uint32_t /*version*/) {
    auto* g = static_cast<Globals*>(data);
    if (std::strcmp(interface, wl_compositor_interface.name) == 0) {
        g->compositor = static_cast<wl_compositor*>(
            wl_registry_bind(registry, name, &wl_compositor_interface, 4));
    } else if (std::strcmp(interface, wl_shm_interface.name) == 0) {
        g->shm = static_cast<wl_shm*>(wl_registry_bind(registry, name, &wl_shm_interface, 1));
    } else if (std::strcmp(interface, xdg_wm_base_interface.name) == 0) {
        // Bound at version 1, so the toplevel made from it is sent neither bounds nor capabilities
        // events, which came with later versions.
        g->wmBase =
            static_cast<xdg_wm_base*>(wl_registry_bind(registry, name, &xdg_wm_base_interface, 1));
    }
}

// Does nothing but must be there: libwayland aborts when an event arrives for a null listener
// entry.
void OnGlobalRemoved(void*, wl_registry*, std::uint32_t) {}

const wl_registry_listener kRegistryListener{OnGlobal, OnGlobalRemoved};

// The pong must carry the ping's own serial; a client that does not answer may be treated as hung.
void OnPing(void*, xdg_wm_base* base, std::uint32_t serial) {
    xdg_wm_base_pong(base, serial);
}

const xdg_wm_base_listener kWmBaseListener{OnPing};

// The acknowledgement has to reach the compositor before the first commit with a buffer, or
// xdg-shell raises a protocol error. `data` is main()'s `configured`, and setting it ends the wait
// there.
void OnSurfaceConfigure(void* data, xdg_surface* surface, std::uint32_t serial) {
    xdg_surface_ack_configure(surface, serial);
    *static_cast<bool*>(data) = true;
}

const xdg_surface_listener kSurfaceListener{OnSurfaceConfigure};

// The suggested size is ignored: the buffer keeps the width and height of the command line.
void OnToplevelConfigure(void*, xdg_toplevel*, std::int32_t, std::int32_t, wl_array*) {}
void OnToplevelClose(void*, xdg_toplevel*) {}
void OnToplevelBounds(void*, xdg_toplevel*, std::int32_t, std::int32_t) {}
void OnToplevelCapabilities(void*, xdg_toplevel*, wl_array*) {}

const xdg_toplevel_listener kToplevelListener{OnToplevelConfigure, OnToplevelClose,
                                              OnToplevelBounds, OnToplevelCapabilities};

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s LAUNCH_US WIDTH HEIGHT\n", argv[0]);
        return 2;
    }
    const long long launchUs = std::atoll(argv[1]);
    const int width = std::atoi(argv[2]);
    const int height = std::atoi(argv[3]);
    wl_display* display = wl_display_connect(nullptr);
    if (!display) {
        std::fprintf(stderr, "%s: cannot connect to the Wayland compositor\n", argv[0]);
        return 1;
    }
    Globals g;
    wl_registry* registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &kRegistryListener, &g);
    // Blocks until the compositor has answered the registry request, so the globals have been
    // announced and bound when it returns. The listener must be in place before this.
    wl_display_roundtrip(display);
    if (!g.compositor || !g.shm || !g.wmBase) {
        std::fprintf(stderr, "%s: the compositor lacks wl_compositor, wl_shm or xdg_wm_base\n",
                     argv[0]);
        return 1;
    }
    xdg_wm_base_add_listener(g.wmBase, &kWmBaseListener, nullptr);
    wl_surface* surface = wl_compositor_create_surface(g.compositor);
    xdg_surface* xdgSurface = xdg_wm_base_get_xdg_surface(g.wmBase, surface);
    bool configured = false;
    xdg_surface_add_listener(xdgSurface, &kSurfaceListener, &configured);
    xdg_toplevel* toplevel = xdg_surface_get_toplevel(xdgSurface);
    xdg_toplevel_add_listener(toplevel, &kToplevelListener, nullptr);
    xdg_toplevel_set_title(toplevel, "floor");
    // This first commit carries no buffer: it asks for the initial configure. Without it the loop
    // below would wait for an event that is not sent.
    wl_surface_commit(surface);
    while (!configured && wl_display_dispatch(display) >= 0) {
    }

    // Four bytes for each pixel: 800 x 600 gives a stride of 3200 and 1,920,000 bytes.
    const int stride = width * 4;
    const std::size_t bytes = static_cast<std::size_t>(stride) * height;
    const int fd = memfd_create("floor", MFD_CLOEXEC);
    // A new memfd has length zero, and writing to mapped pages past its end would raise SIGBUS, so
    // it is sized before it is mapped.
    if (fd < 0 || ftruncate(fd, static_cast<off_t>(bytes)) != 0) return 1;
    // MAP_SHARED lets the compositor see these pixels through its own mapping of the same
    // descriptor.
    void* pixels = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (pixels == MAP_FAILED) return 1;
    auto* p = static_cast<std::uint32_t*>(pixels);
    for (std::size_t i = 0; i < bytes / 4; ++i) p[i] = 0x00203040;
    wl_shm_pool* pool = wl_shm_create_pool(g.shm, fd, static_cast<std::int32_t>(bytes));
    wl_buffer* buffer =
        wl_shm_pool_create_buffer(pool, 0, width, height, stride, WL_SHM_FORMAT_XRGB8888);
    // Attach and damage are only pending state; the commit applies both together.
    wl_surface_attach(surface, buffer, 0, 0);
    wl_surface_damage(surface, 0, 0, width, height);
    wl_surface_commit(surface);
    // Requests sit in a client-side buffer until flushed. The time is taken straight after,
    // without waiting for the compositor's answer.
    wl_display_flush(display);
    const long long nowUs = std::chrono::duration_cast<std::chrono::microseconds>(
                                std::chrono::steady_clock::now().time_since_epoch())
                                .count();
    std::printf("%lld\n", nowUs - launchUs);
    // Held until the compositor has it, so that the window is not gone before it is shown.
    wl_display_roundtrip(display);
    wl_buffer_destroy(buffer);
    wl_shm_pool_destroy(pool);
    munmap(pixels, bytes);
    close(fd);
    // The role objects go before the surface they were made from: toplevel, xdg_surface, then
    // wl_surface, as xdg-shell demands.
    xdg_toplevel_destroy(toplevel);
    xdg_surface_destroy(xdgSurface);
    wl_surface_destroy(surface);
    wl_display_disconnect(display);
    return 0;
}
