/*
 * Asks the Wayland compositor for the keyboard's repeat delay and interval, over SDL's connection
 * but on a separate event queue. Up to three blocking round trips fetch the globals, then the
 * seat's capabilities, then the keyboard's events. The listeners record their findings in one
 * SeatLook on the stack, which decides whether the next trip is made.
 */
#include "platforms/sdl/SdlWaylandKeys.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <unistd.h>
#include <wayland-client.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace fw {
namespace {

// What one look at the seat finds; the objects are bound on a queue of our own, so that SDL's
// event handling never sees them.
struct SeatLook {
    wl_seat* seat = nullptr;
    std::uint32_t seatVersion = 0;
    bool hasKeyboard = false;
    std::optional<WaylandRepeatInfo> repeat;
    bool told = false;  // the compositor sent its repeat info
};

void OnGlobal(void* data, wl_registry* registry, std::uint32_t name, const char* interface,
              std::uint32_t version) {
    auto* look = static_cast<SeatLook*>(data);
    // Repeat info came with version 4 of the seat.
    if (!look->seat && std::strcmp(interface, wl_seat_interface.name) == 0 && version >= 4) {
        // Capped at 5, so a compositor offering 7 is bound at 5 and sends no event that the
        // listeners here lack a handler for.
        look->seatVersion = std::min<std::uint32_t>(version, 5);
        look->seat = static_cast<wl_seat*>(
            wl_registry_bind(registry, name, &wl_seat_interface, look->seatVersion));
    }
}
void OnGlobalRemoved(void*, wl_registry*, std::uint32_t) {}
const wl_registry_listener kRegistryListener{OnGlobal, OnGlobalRemoved};

void OnCapabilities(void* data, wl_seat*, std::uint32_t capabilities) {
    static_cast<SeatLook*>(data)->hasKeyboard = (capabilities & WL_SEAT_CAPABILITY_KEYBOARD) != 0;
}
void OnSeatName(void*, wl_seat*, const char*) {}
const wl_seat_listener kSeatListener{OnCapabilities, OnSeatName};

// The descriptor belongs to the receiver, so it would leak on each look if it weren't closed here.
void OnKeymap(void*, wl_keyboard*, std::uint32_t, std::int32_t fd, std::uint32_t) {
    close(fd);
}
// The empty handlers must stay, since libwayland aborts when an event arrives for a null listener
// entry.
void OnEnter(void*, wl_keyboard*, std::uint32_t, wl_surface*, wl_array*) {}
void OnLeave(void*, wl_keyboard*, std::uint32_t, wl_surface*) {}
void OnKey(void*, wl_keyboard*, std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t) {}
void OnModifiers(void*, wl_keyboard*, std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t,
                 std::uint32_t) {}
void OnRepeatInfo(void* data, wl_keyboard*, std::int32_t rate, std::int32_t delay) {
    auto* look = static_cast<SeatLook*>(data);
    look->told = true;
    // A rate of 0 turns repeating off; the rate is in keys per second.
    look->repeat.reset();
    // A rate of 25 gives an interval of 40 ms. Rates above 1000 would divide to 0 and are raised
    // to 1.
    if (rate > 0) look->repeat = WaylandRepeatInfo{std::max(0, delay), std::max(1, 1000 / rate)};
}
const wl_keyboard_listener kKeyboardListener{OnKeymap, OnEnter,     OnLeave,
                                             OnKey,    OnModifiers, OnRepeatInfo};

}  // namespace

std::optional<WaylandRepeatInfo> WaylandReadRepeatInfo(SDL_Window* window) {
    SDL_SysWMinfo info;
    // SDL checks this version before filling the struct, so it must be set first.
    SDL_VERSION(&info.version);
    if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_WAYLAND) {
        return std::nullopt;
    }
    wl_display* connection = info.info.wl.display;
    wl_event_queue* queue = wl_display_create_queue(connection);
    // The queue is set on a wrapper, which leaves the display itself on SDL's queue. The registry,
    // and the seat and keyboard made from it, inherit the new queue.
    auto* display = static_cast<wl_display*>(wl_proxy_create_wrapper(connection));
    wl_proxy_set_queue(reinterpret_cast<wl_proxy*>(display), queue);
    SeatLook look;
    wl_registry* registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &kRegistryListener, &look);
    wl_display_roundtrip_queue(connection, queue);  // the globals
    if (look.seat) {
        wl_seat_add_listener(look.seat, &kSeatListener, &look);
        wl_display_roundtrip_queue(connection, queue);  // the seat's capabilities
        if (look.hasKeyboard) {
            wl_keyboard* keyboard = wl_seat_get_keyboard(look.seat);
            wl_keyboard_add_listener(keyboard, &kKeyboardListener, &look);
            wl_display_roundtrip_queue(connection, queue);  // its keymap and repeat info
            wl_keyboard_release(keyboard);
        }
        // The release request exists only from version 5; a version 4 seat can only be dropped on
        // the client's side.
        if (look.seatVersion >= 5) {
            wl_seat_release(look.seat);
        } else {
            wl_seat_destroy(look.seat);
        }
    }
    wl_registry_destroy(registry);
    wl_proxy_wrapper_destroy(display);
    // Destroyed last, after the objects attached to it.
    wl_event_queue_destroy(queue);
    // Empty both when no repeat info came and when repeating is turned off.
    return look.told ? look.repeat : std::nullopt;
}

}  // namespace fw
