#include "platforms/linux/SdlPads.h"

#include <SDL.h>
#include <linux/netlink.h>
#include <sys/inotify.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string_view>
#include <utility>

namespace fw {

namespace {

struct ButtonOf {
    SDL_GameControllerButton sdl;
    PadButton button;
};
// SDL names the face buttons by the Xbox pad's labels, which sit where the framework's
// positions are: A south, B east, X west, Y north.
constexpr ButtonOf kButtons[] = {
    {SDL_CONTROLLER_BUTTON_DPAD_UP, PadButton::DpadUp},
    {SDL_CONTROLLER_BUTTON_DPAD_DOWN, PadButton::DpadDown},
    {SDL_CONTROLLER_BUTTON_DPAD_LEFT, PadButton::DpadLeft},
    {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, PadButton::DpadRight},
    {SDL_CONTROLLER_BUTTON_A, PadButton::South},
    {SDL_CONTROLLER_BUTTON_B, PadButton::East},
    {SDL_CONTROLLER_BUTTON_X, PadButton::West},
    {SDL_CONTROLLER_BUTTON_Y, PadButton::North},
    {SDL_CONTROLLER_BUTTON_LEFTSHOULDER, PadButton::LeftShoulder},
    {SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, PadButton::RightShoulder},
    {SDL_CONTROLLER_BUTTON_BACK, PadButton::Back},
    {SDL_CONTROLLER_BUTTON_START, PadButton::Start},
    {SDL_CONTROLLER_BUTTON_GUIDE, PadButton::Guide},
};

InputEvent PadEvent(InputEvent::Kind kind, int pad, std::int64_t timestampUs) {
    InputEvent ev{kind, 0, timestampUs};
    ev.pad = pad;
    return ev;
}

// Set before SDL's controllers start.
void SetControllerHints() {
    // SDL would read every joystick at each SDL_PumpEvents, and its wait would poll every
    // millisecond while one is attached; the window's wait asks instead (Service).
    SDL_SetHintWithPriority(SDL_HINT_AUTO_UPDATE_JOYSTICKS, "0", SDL_HINT_OVERRIDE);
    // Buttons by position: SDL would otherwise swap a Nintendo pad's A and B (and X and Y) to
    // match their labels.
    SDL_SetHintWithPriority(SDL_HINT_GAMECONTROLLER_USE_BUTTON_LABELS, "0", SDL_HINT_OVERRIDE);
    // SDL drops presses while no SDL window has the keyboard (always, under Wayland, where the
    // window is not SDL's); the framework decides by the focus itself, and needs the state of a
    // control held as the focus comes to keep it from pressing.
    SDL_SetHintWithPriority(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1", SDL_HINT_OVERRIDE);
    // The Wayland window catches SIGTERM and SIGINT itself; SDL's events would take them over
    // where SDL's video has not already started its own.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
}

// udev's announcements of devices it has made ready, which SDL's own udev monitor hears too:
// its group of the kernel's uevent socket, the one libudev's monitors join.
constexpr std::uint32_t kUdevGroup = 2;

int OpenUdevWatch() {
    const int fd =
        socket(AF_NETLINK, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, NETLINK_KOBJECT_UEVENT);
    if (fd < 0) return -1;
    sockaddr_nl address{};
    address.nl_family = AF_NETLINK;
    address.nl_groups = kUdevGroup;
    if (bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

// Kernels and udev make and remove the nodes of input devices here; udev also changes a node's
// owner and permissions as it makes it ready.
int OpenInputWatch() {
    const int fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (fd >= 0 &&
        inotify_add_watch(fd, "/dev/input",
                          IN_CREATE | IN_DELETE | IN_ATTRIB | IN_MOVED_TO | IN_MOVED_FROM) < 0) {
        close(fd);
        return -1;
    }
    return fd;
}

// Whether a udev announcement is of a device SDL may read a controller from: an input device,
// or a raw HID one for SDL's HIDAPI drivers. Other announcements (disks, networks) are ignored.
bool OfInputDevice(std::string_view message) {
    for (const std::string_view property :
         {std::string_view("SUBSYSTEM=input\0", 16), std::string_view("SUBSYSTEM=hidraw\0", 17)}) {
        if (message.find(property) != std::string_view::npos) return true;
    }
    return false;
}

}  // namespace

std::optional<PadButton> PadButtonFromSdl(int sdlButton) {
    for (const ButtonOf& b : kButtons) {
        if (b.sdl == sdlButton) return b.button;
    }
    return std::nullopt;
}

std::optional<InputEvent> PadEventFromSdl(const SDL_Event& ev, std::int64_t timestampUs) {
    switch (ev.type) {
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP: {
            const auto button = PadButtonFromSdl(ev.cbutton.button);
            if (!button) return std::nullopt;
            InputEvent out =
                PadEvent(ev.type == SDL_CONTROLLERBUTTONDOWN ? InputEvent::Kind::PadButtonDown
                                                             : InputEvent::Kind::PadButtonUp,
                         ev.cbutton.which, timestampUs);
            out.button = *button;
            return out;
        }
        case SDL_CONTROLLERAXISMOTION: {
            // SDL's left stick has the screen's signs already: negative left and up.
            if (ev.caxis.axis != SDL_CONTROLLER_AXIS_LEFTX &&
                ev.caxis.axis != SDL_CONTROLLER_AXIS_LEFTY) {
                return std::nullopt;
            }
            InputEvent out = PadEvent(InputEvent::Kind::PadAxisMoved, ev.caxis.which, timestampUs);
            out.axis = ev.caxis.axis == SDL_CONTROLLER_AXIS_LEFTX ? PadAxis::LeftX : PadAxis::LeftY;
            out.value = std::clamp(static_cast<float>(ev.caxis.value) / 32767.0f, -1.0f, 1.0f);
            return out;
        }
        default:
            return std::nullopt;
    }
}

void OrderStickMoves(std::deque<InputEvent>& events) {
    for (std::size_t i = 0; i + 1 < events.size(); ++i) {
        InputEvent& first = events[i];
        InputEvent& second = events[i + 1];
        if (first.kind == InputEvent::Kind::PadAxisMoved &&
            second.kind == InputEvent::Kind::PadAxisMoved && first.pad == second.pad &&
            first.axis != second.axis && std::fabs(second.value) > std::fabs(first.value)) {
            std::swap(first, second);
            ++i;
        }
    }
}

SdlPads::~SdlPads() {
    for (const auto& [id, pad] : open_) SDL_GameControllerClose(pad);
    for (const int fd : watchFds_) {
        if (fd >= 0) close(fd);
    }
    if (started_) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

void SdlPads::Start(std::int64_t nowUs, std::deque<InputEvent>& out) {
    if (started_) return;
    started_ = true;
    SetControllerHints();
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) {
        started_ = false;
        return;
    }
    watchFds_ = {OpenUdevWatch(), OpenInputWatch()};
    // The controllers found as the subsystem started are in SDL's queue already.
    Poll(nowUs, out);
}

std::optional<std::int64_t> SdlPads::NextPollUs() const {
    if (!started_ || (open_.empty() && nextPollUs_ >= settleUntilUs_)) return std::nullopt;
    return nextPollUs_;
}

void SdlPads::Service(std::int64_t nowUs, bool watchReadable, std::deque<InputEvent>& out) {
    if (!started_) return;
    if (watchReadable) DrainWatch(nowUs);
    if (const auto due = NextPollUs(); due && nowUs >= *due) Poll(nowUs, out);
}

void SdlPads::DrainWatch(std::int64_t nowUs) {
    alignas(inotify_event) char buffer[8192];
    bool changed = false;
    ssize_t n = 0;
    while (watchFds_[0] >= 0 && (n = recv(watchFds_[0], buffer, sizeof buffer, 0)) > 0) {
        changed = changed || OfInputDevice({buffer, static_cast<std::size_t>(n)});
    }
    while (watchFds_[1] >= 0 && read(watchFds_[1], buffer, sizeof buffer) > 0) changed = true;
    if (!changed) return;
    settleUntilUs_ = nowUs + kSettleUs;
    nextPollUs_ = nowUs;
}

void SdlPads::Poll(std::int64_t nowUs, std::deque<InputEvent>& out) {
    SDL_GameControllerUpdate();
    // Every joystick and controller event: the joystick's own come beside the controller's and
    // are dropped here.
    SDL_Event ev;
    std::deque<InputEvent> polled;
    while (SDL_PeepEvents(&ev, 1, SDL_GETEVENT, SDL_JOYAXISMOTION, SDL_FINGERDOWN - 1) == 1) {
        Take(ev, nowUs, polled);
    }
    OrderStickMoves(polled);
    out.insert(out.end(), polled.begin(), polled.end());
    nextPollUs_ = nowUs + kPollIntervalUs;
}

bool SdlPads::Take(const SDL_Event& ev, std::int64_t nowUs, std::deque<InputEvent>& out) {
    if (ev.type < SDL_JOYAXISMOTION || ev.type >= SDL_FINGERDOWN) return false;
    switch (ev.type) {
        case SDL_CONTROLLERDEVICEADDED: {
            SDL_GameController* pad = SDL_GameControllerOpen(ev.cdevice.which);
            if (!pad) break;
            const int id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad));
            if (open_.count(id)) {
                SDL_GameControllerClose(pad);  // the same controller told of twice
                break;
            }
            open_[id] = pad;
            // What it holds comes at the next poll, from its first reading.
            out.push_back(PadEvent(InputEvent::Kind::PadAdded, id, nowUs));
            break;
        }
        case SDL_CONTROLLERDEVICEREMOVED: {
            const auto it = open_.find(ev.cdevice.which);
            if (it == open_.end()) break;
            SDL_GameControllerClose(it->second);
            open_.erase(it);
            stick_.erase(ev.cdevice.which);
            out.push_back(PadEvent(InputEvent::Kind::PadRemoved, ev.cdevice.which, nowUs));
            break;
        }
        default: {
            const auto pad = PadEventFromSdl(ev, nowUs);
            if (!pad || !open_.count(pad->pad)) break;
            if (pad->kind == InputEvent::Kind::PadAxisMoved) {
                float& at = stick_[pad->pad][static_cast<std::size_t>(pad->axis)];
                if (pad->value == at) break;
                at = pad->value;
            }
            out.push_back(*pad);
            break;
        }
    }
    return true;
}

}  // namespace fw
