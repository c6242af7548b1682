#pragma once
#include <wayland-client.h>
#include <wayland-cursor.h>
#include <xkbcommon/xkbcommon.h>

#include <cstdint>
#include <deque>
#include <optional>

#include "framework/Backend.h"
#include "framework/FocusKeyFilter.h"

namespace fw {

// The seat of the game's Wayland window (WaylandWindow, which owns it): the keyboard, its
// keymap read by xkbcommon and its keys turned into virtual-key codes, and the pointer, only to
// show the desktop's arrow over the window (the compositor leaves the image over a client's
// surface to the client).
//
// Keys repeat here, every key at the seat's delay and rate, as clients repeat keys under
// Wayland; the compositor's own focus reports (the keys held as the focus arrives) press
// nothing. Key presses and the keyboard's focus coming and going are queued on `events`;
// repeats are taken by the window's wait.
class WaylandSeat {
  public:
    // Listens to `seat` from its binding on, so that the capabilities it tells at once are
    // heard. The compositor and shared memory, read as the pointer enters, may be bound after
    // the seat; `scale` is the window's buffer scale, for the arrow's size.
    WaylandSeat(wl_seat* seat, wl_compositor* const& compositor, wl_shm* const& shm,
                std::deque<InputEvent>& events, const int& scale);
    ~WaylandSeat();
    WaylandSeat(const WaylandSeat&) = delete;
    WaylandSeat& operator=(const WaylandSeat&) = delete;

    // False when xkbcommon could not be initialised.
    bool Usable() const { return xkb_ != nullptr; }

    // The repeat of a held key due by `nowUs`, as a key press.
    std::optional<InputEvent> TakeRepeat(std::int64_t nowUs);
    // When the next repeat falls due, if a key is held.
    std::optional<std::int64_t> RepeatDueUs() const { return focusKeys_.RepeatDueUs(); }
    // The seat's repeat delay and interval (no interval where it repeats nothing), once the
    // compositor has told them.
    std::optional<PadRepeatTiming> Repeat() const { return repeat_; }

    // The listeners' entry points.
    void Capabilities(std::uint32_t caps);
    void Keymap(std::uint32_t format, int fd, std::uint32_t size);
    void Key(std::uint32_t evdev, bool pressed);
    void Modifiers(std::uint32_t depressed, std::uint32_t latched, std::uint32_t locked,
                   std::uint32_t group);
    void RepeatInfo(std::int32_t rate, std::int32_t delay);
    void FocusGained();
    void FocusLost();
    void PointerEntered(wl_pointer* pointer, std::uint32_t serial);

  private:
    // The virtual-key code of a key by its Linux key code, in the keymap's state now.
    std::uint16_t VirtualKey(std::uint32_t evdev) const;

    wl_seat* seat_;
    wl_compositor* const& compositor_;
    wl_shm* const& shm_;
    std::deque<InputEvent>& events_;
    const int& scale_;
    wl_keyboard* keyboard_ = nullptr;
    wl_pointer* pointer_ = nullptr;
    wl_cursor_theme* cursorTheme_ = nullptr;
    int cursorThemeScale_ = 0;
    wl_surface* cursorSurface_ = nullptr;
    xkb_context* xkb_ = nullptr;
    xkb_keymap* keymap_ = nullptr;
    xkb_state* xkbState_ = nullptr;
    FocusKeyFilter focusKeys_;
    bool focused_ = false;
    std::optional<PadRepeatTiming> repeat_;
};

}  // namespace fw
