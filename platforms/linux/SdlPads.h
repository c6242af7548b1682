#pragma once
#include <array>
#include <cstdint>
#include <deque>
#include <map>
#include <optional>

#include "framework/Backend.h"

union SDL_Event;
struct _SDL_GameController;

namespace fw {

// The control of the standard layout an SDL game-controller button is, by position; nothing for
// the buttons the game leaves alone (the sticks' presses, paddles, touchpad, misc).
std::optional<PadButton> PadButtonFromSdl(int sdlButton);
// The framework's event for an SDL controller button or left-stick event, pad numbered by SDL's
// instance id; nothing for every other event (triggers, the right stick, joystick events).
std::optional<InputEvent> PadEventFromSdl(const SDL_Event& ev, std::int64_t timestampUs);

// Of a move of one axis of the left stick straight followed by a move of its other axis (SDL
// reports the axes of a diagonal push one after the other), the one that ends farther from rest
// comes first: the stick, read as a d-pad at each move, then already points the way the push
// ends, where the first alone would be a direction of its own.
void OrderStickMoves(std::deque<InputEvent>& events);

// Game controllers through SDL's game-controller layer, for both Linux windows: the X11 one,
// whose SDL event queue they share, and the game's own Wayland window, which has no SDL video.
//
// SDL reads controllers only when asked (SDL_HINT_AUTO_UPDATE_JOYSTICKS at 0, for SDL's own
// wait polls every millisecond once a joystick is attached): the window's wait asks every
// kPollIntervalUs while a controller is attached (NextPollUs), and not at all with none. A new
// device is told of by udev's announcement of an input device, or where udev does not run (in
// containers) by a change in /dev/input: the window's wait watches both (WatchFds), and SDL's
// own detection (udev's monitor, or its watch of /dev/input) is then asked at each interval for
// kSettleUs, the time a device may take to be ready.
//
// Started after the window's first frame (Start), so that setting SDL's controllers up does not
// delay it.
class SdlPads {
  public:
    static constexpr std::int64_t kPollIntervalUs = 16'000;
    static constexpr std::int64_t kSettleUs = 3'000'000;

    SdlPads() = default;
    // Closes the controllers and SDL's controller subsystem.
    ~SdlPads();
    SdlPads(const SdlPads&) = delete;
    SdlPads& operator=(const SdlPads&) = delete;

    // Starts SDL's controller subsystem and the watch of /dev/input, and queues the controllers
    // already there. A failure leaves the game without controllers, never without its window.
    void Start(std::int64_t nowUs, std::deque<InputEvent>& out);
    bool Started() const { return started_; }

    // Descriptors that are readable when udev announces a device, and when a device comes to or
    // goes from /dev/input; -1 for either that cannot be watched (or before the start).
    const std::array<int, 2>& WatchFds() const { return watchFds_; }
    // When SDL is next to be asked, if it is to be.
    std::optional<std::int64_t> NextPollUs() const;
    // Reads the watch if `watchReadable`, asks SDL if its poll is due and queues what changed.
    void Service(std::int64_t nowUs, bool watchReadable, std::deque<InputEvent>& out);
    // Takes an event from SDL's queue of the joystick and controller kinds: opens controllers
    // that come and closes those that go, and queues the framework's events. False for an event
    // of another kind, which is left to the caller.
    bool Take(const SDL_Event& ev, std::int64_t nowUs, std::deque<InputEvent>& out);

  private:
    void Poll(std::int64_t nowUs, std::deque<InputEvent>& out);
    void DrainWatch(std::int64_t nowUs);

    bool started_ = false;
    std::array<int, 2> watchFds_{-1, -1};
    std::int64_t nextPollUs_ = 0;
    std::int64_t settleUntilUs_ = 0;
    std::map<int, _SDL_GameController*> open_;  // by SDL's instance id
    // Where each open controller's stick was last reported: SDL reports an axis's first
    // position again as it first moves, which is left out.
    std::map<int, std::array<float, 2>> stick_;
};

}  // namespace fw
