/*
 * Turns a Wayland seat's events into key and focus events and sets the arrow cursor. The listeners
 * cast their data pointer back to the WaylandSeat and pass the event to one of its methods. A
 * press goes through the focus filter, then through VirtualKey, which needs the keymap and state
 * that Keymap and Modifiers keep up to date, and ends on the queue shared with the window. Repeats
 * are not queued: TakeRepeat fetches them from the same filter. Of the pointer's events, only its
 * entering has an effect.
 */
#include "platforms/linux/WaylandSeat.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>

#include "framework/Clock.h"
#include "platforms/linux/WaylandKeys.h"

namespace fw {

namespace {

// xkbcommon numbers keys 8 higher than Linux's input key codes.
constexpr std::uint32_t kXkbOffset = 8;

// `data` is the `this` given when the listener was added. The class cannot be copied, so that
// address holds for the seat's whole life.
WaylandSeat& SeatOf(void* data) {
    return *static_cast<WaylandSeat*>(data);
}

// ----- the keyboard

void OnKeymap(void* data, wl_keyboard*, std::uint32_t format, std::int32_t fd, std::uint32_t size) {
    SeatOf(data).Keymap(format, fd, size);
}

void OnEnter(void* data, wl_keyboard*, std::uint32_t, wl_surface*, wl_array*) {
    // The keys held as the focus arrives press nothing: their presses went elsewhere.
    SeatOf(data).FocusGained();
}

void OnLeave(void* data, wl_keyboard*, std::uint32_t, wl_surface*) {
    SeatOf(data).FocusLost();
}

void OnKey(void* data, wl_keyboard*, std::uint32_t, std::uint32_t, std::uint32_t key,
           std::uint32_t state) {
    SeatOf(data).Key(key, state == WL_KEYBOARD_KEY_STATE_PRESSED);
}

void OnModifiers(void* data, wl_keyboard*, std::uint32_t, std::uint32_t depressed,
                 std::uint32_t latched, std::uint32_t locked, std::uint32_t group) {
    SeatOf(data).Modifiers(depressed, latched, locked, group);
}

void OnRepeatInfo(void* data, wl_keyboard*, std::int32_t rate, std::int32_t delay) {
    SeatOf(data).RepeatInfo(rate, delay);
}

// The entries go by position, in the protocol's order of events.
const wl_keyboard_listener kKeyboardListener{OnKeymap, OnEnter,     OnLeave,
                                             OnKey,    OnModifiers, OnRepeatInfo};

// ----- the pointer

void OnPointerEnter(void* data, wl_pointer* pointer, std::uint32_t serial, wl_surface*, wl_fixed_t,
                    wl_fixed_t) {
    SeatOf(data).PointerEntered(pointer, serial);
}

// libwayland aborts on an event whose listener entry is null, so events of no interest still need
// a handler.
void OnPointerLeave(void*, wl_pointer*, std::uint32_t, wl_surface*) {}
void OnPointerMotion(void*, wl_pointer*, std::uint32_t, wl_fixed_t, wl_fixed_t) {}
void OnPointerButton(void*, wl_pointer*, std::uint32_t, std::uint32_t, std::uint32_t,
                     std::uint32_t) {}
void OnPointerAxis(void*, wl_pointer*, std::uint32_t, std::uint32_t, wl_fixed_t) {}
void OnPointerFrame(void*, wl_pointer*) {}
void OnPointerAxisSource(void*, wl_pointer*, std::uint32_t) {}
void OnPointerAxisStop(void*, wl_pointer*, std::uint32_t, std::uint32_t) {}
void OnPointerAxisDiscrete(void*, wl_pointer*, std::uint32_t, std::int32_t) {}
void OnPointerAxisValue120(void*, wl_pointer*, std::uint32_t, std::int32_t) {}

const wl_pointer_listener kPointerListener{
    OnPointerEnter,        OnPointerLeave,       OnPointerMotion,     OnPointerButton,
    OnPointerAxis,         OnPointerFrame,       OnPointerAxisSource, OnPointerAxisStop,
    OnPointerAxisDiscrete, OnPointerAxisValue120};

// ----- the seat

void OnSeatCapabilities(void* data, wl_seat*, std::uint32_t caps) {
    SeatOf(data).Capabilities(caps);
}

void OnSeatName(void*, wl_seat*, const char*) {}

const wl_seat_listener kSeatListener{OnSeatCapabilities, OnSeatName};

}  // namespace

WaylandSeat::WaylandSeat(wl_seat* seat, wl_compositor* const& compositor, wl_shm* const& shm,
                         std::deque<InputEvent>& events, const int& scale)
    : seat_(seat),
      compositor_(compositor),
      shm_(shm),
      events_(events),
      scale_(scale),
      xkb_(xkb_context_new(XKB_CONTEXT_NO_FLAGS)) {
    wl_seat_add_listener(seat_, &kSeatListener, this);
}

WaylandSeat::~WaylandSeat() {
    if (xkbState_) xkb_state_unref(xkbState_);
    if (keymap_) xkb_keymap_unref(keymap_);
    if (xkb_) xkb_context_unref(xkb_);
    if (keyboard_) wl_keyboard_destroy(keyboard_);
    if (pointer_) wl_pointer_destroy(pointer_);
    // The surface goes before the theme, which owns the buffer attached to it.
    if (cursorSurface_) wl_surface_destroy(cursorSurface_);
    if (cursorTheme_) wl_cursor_theme_destroy(cursorTheme_);
    wl_seat_destroy(seat_);
}

// The compositor reports again whenever devices come or go, so the report is compared with what is
// already held: the same capabilities told twice change nothing.
void WaylandSeat::Capabilities(std::uint32_t caps) {
    const bool hasPointer = (caps & WL_SEAT_CAPABILITY_POINTER) != 0;
    if (hasPointer && !pointer_) {
        pointer_ = wl_seat_get_pointer(seat_);
        wl_pointer_add_listener(pointer_, &kPointerListener, this);
    } else if (!hasPointer && pointer_) {
        wl_pointer_destroy(pointer_);
        pointer_ = nullptr;
    }
    const bool hasKeyboard = (caps & WL_SEAT_CAPABILITY_KEYBOARD) != 0;
    if (hasKeyboard && !keyboard_) {
        keyboard_ = wl_seat_get_keyboard(seat_);
        wl_keyboard_add_listener(keyboard_, &kKeyboardListener, this);
    } else if (!hasKeyboard && keyboard_) {
        wl_keyboard_destroy(keyboard_);
        keyboard_ = nullptr;
        // No leave event can come from a destroyed keyboard; without this call the window would
        // still count as focused.
        FocusLost();
    }
}

void WaylandSeat::Keymap(std::uint32_t format, int fd, std::uint32_t size) {
    // The descriptor belongs to this client once received, so it is closed on the refusing path as
    // well.
    if (format != WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1 || !xkb_) {
        close(fd);
        return;
    }
    void* text = mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
    close(fd);
    if (text == MAP_FAILED) return;
    xkb_keymap* keymap =
        xkb_keymap_new_from_string(xkb_, static_cast<const char*>(text), XKB_KEYMAP_FORMAT_TEXT_V1,
                                   XKB_KEYMAP_COMPILE_NO_FLAGS);
    munmap(text, size);
    // A keymap that does not compile leaves the former one in force; the old state and keymap are
    // given up only past this point.
    if (!keymap) return;
    if (xkbState_) xkb_state_unref(xkbState_);
    if (keymap_) xkb_keymap_unref(keymap_);
    keymap_ = keymap;
    // The new state starts with no modifiers set; the compositor's next modifiers event fills it.
    xkbState_ = xkb_state_new(keymap);
}

void WaylandSeat::Modifiers(std::uint32_t depressed, std::uint32_t latched, std::uint32_t locked,
                            std::uint32_t group) {
    // The compositor sends whole masks, not changes. The group goes in as the locked layout, with
    // the depressed and latched layouts left at 0.
    if (xkbState_) xkb_state_update_mask(xkbState_, depressed, latched, locked, 0, 0, group);
}

void WaylandSeat::RepeatInfo(std::int32_t rate, std::int32_t delay) {
    const std::int64_t delayMs = std::max(0, delay);
    // The rate is in repeats a second: 25 gives 40 ms, passed on as 40000 us. Above 1000 the
    // division would yield 0, which stands for no repeating, so the interval is held at 1 ms or
    // more.
    const std::int64_t intervalMs = rate > 0 ? std::max(1, 1000 / rate) : 0;
    focusKeys_.SetRepeatTiming(delayMs * 1000, intervalMs * 1000);
    repeat_ = PadRepeatTiming{delayMs * 1000, intervalMs * 1000};
}

void WaylandSeat::FocusGained() {
    if (focused_) return;
    focused_ = true;
    events_.push_back(InputEvent{InputEvent::Kind::FocusGained, 0, SteadyClock().nowUs()});
}

void WaylandSeat::FocusLost() {
    // The filter is told even if the focus was already gone, while the event is queued only on a
    // real change.
    focusKeys_.FocusLost();
    if (!focused_) return;
    focused_ = false;
    events_.push_back(InputEvent{InputEvent::Kind::FocusLost, 0, SteadyClock().nowUs()});
}

void WaylandSeat::Key(std::uint32_t evdev, bool pressed) {
    const std::int64_t now = SteadyClock().nowUs();
    const int code = static_cast<int>(evdev);
    if (!pressed) {
        focusKeys_.Released(code);
        return;
    }
    // Every key is repeated here, by the filter: the compositor leaves repeating to clients.
    if (!focusKeys_.KeyDown(code, KeyDownSource::Press, false, now)) return;
    if (const std::uint16_t vk = VirtualKey(evdev)) {
        events_.push_back(InputEvent{InputEvent::Kind::KeyDown, vk, now});
    }
}

std::optional<InputEvent> WaylandSeat::TakeRepeat(std::int64_t nowUs) {
    // A due key without a virtual-key code is passed over and the next one tried, until the filter
    // has none due. The code is looked up afresh each time, so a change of layout or NumLock shows
    // in the repeats.
    while (const auto key = focusKeys_.TakeRepeat(nowUs)) {
        if (const std::uint16_t vk = VirtualKey(static_cast<std::uint32_t>(*key))) {
            return InputEvent{InputEvent::Kind::KeyDown, vk, nowUs};
        }
    }
    return std::nullopt;
}

std::uint16_t WaylandSeat::VirtualKey(std::uint32_t evdev) const {
    // Until a keymap has arrived no key has a code, and presses queue nothing.
    if (!keymap_ || !xkbState_) return 0;
    const xkb_keycode_t keycode = evdev + kXkbOffset;
    const xkb_keysym_t* syms = nullptr;
    const xkb_layout_index_t layout = xkb_state_key_get_layout(xkbState_, keycode);
    // Level 0 is the unshifted symbol, so holding Shift does not change a key's code. A key
    // without a valid layout is read in the first one.
    const int n = xkb_keymap_key_get_syms_by_level(
        keymap_, keycode, layout == XKB_LAYOUT_INVALID ? 0 : layout, 0, &syms);
    const xkb_keysym_t sym = n > 0 ? syms[0] : XKB_KEY_NoSymbol;
    // These calls return 1, 0 or -1, the last where the keymap lacks the modifier. The comparisons
    // make a missing NumLock count as off and a missing Shift as not held.
    const bool numLock =
        xkb_state_mod_name_is_active(xkbState_, XKB_MOD_NAME_NUM, XKB_STATE_MODS_EFFECTIVE) > 0 &&
        xkb_state_mod_name_is_active(xkbState_, XKB_MOD_NAME_SHIFT, XKB_STATE_MODS_EFFECTIVE) <= 0;
    return VirtualKeyFromXkb(evdev, sym, numLock);
}

// This runs only as the pointer enters, so a new window scale reaches the arrow the next time the
// pointer comes in.
void WaylandSeat::PointerEntered(wl_pointer* pointer, std::uint32_t serial) {
    const int n = std::max(1, scale_);
    if (!cursorTheme_ || cursorThemeScale_ != n) {
        if (cursorTheme_) wl_cursor_theme_destroy(cursorTheme_);
        const char* sizeText = std::getenv("XCURSOR_SIZE");
        // 24 is used where the variable is missing or not a positive number. At scale 2 the theme
        // is loaded at 48 pixels, which again shows as 24 window units.
        const int size = sizeText && std::atoi(sizeText) > 0 ? std::atoi(sizeText) : 24;
        cursorTheme_ = wl_cursor_theme_load(std::getenv("XCURSOR_THEME"), size * n, shm_);
        cursorThemeScale_ = n;
    }
    if (!cursorTheme_) return;
    wl_cursor* cursor = wl_cursor_theme_get_cursor(cursorTheme_, "left_ptr");
    if (!cursor) cursor = wl_cursor_theme_get_cursor(cursorTheme_, "default");
    // Only the first image is used, so an animated cursor stands still.
    if (!cursor || cursor->image_count == 0) return;
    wl_cursor_image* image = cursor->images[0];
    wl_buffer* buffer = wl_cursor_image_get_buffer(image);
    if (!buffer) return;
    if (!cursorSurface_) cursorSurface_ = wl_compositor_create_surface(compositor_);
    wl_surface_set_buffer_scale(cursorSurface_, n);
    wl_surface_attach(cursorSurface_, buffer, 0, 0);
    wl_surface_damage(cursorSurface_, 0, 0, INT32_MAX, INT32_MAX);
    wl_surface_commit(cursorSurface_);
    // The compositor accepts the cursor only with the serial of the enter event. The hotspot is in
    // surface units: at scale 2, pixel 8 becomes 4.
    wl_pointer_set_cursor(pointer, serial, cursorSurface_,
                          static_cast<std::int32_t>(image->hotspot_x) / n,
                          static_cast<std::int32_t>(image->hotspot_y) / n);
}

}  // namespace fw
