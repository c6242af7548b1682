/*
 * Commands change the button and axis state, each change becomes an event, and the event is copied
 * into the queue of each file open on the present pad, from which reads take whole records. The
 * state is stored before its event goes out, because an overflowing joystick queue is refilled
 * from it. A generation number ties a file to the pad it was opened on: plugging in raises it, so
 * older files get no more events. Ioctls read the state and leave the queues alone. Nothing here
 * locks, so calls from several threads must be serialised by the caller.
 */
#include "PadDevice.h"

#include <sys/time.h>

#include <algorithm>
#include <cerrno>
#include <optional>
#include <sstream>

#include "Joydev.h"
#include "PadLayout.h"

namespace vpad {
namespace {

// A bitmap as evdev copies it out: whole longs up to `maxBit`, no more than the caller's size.
IoctlAnswer Bits(const std::vector<unsigned>& set, unsigned maxBit, std::size_t size) {
    // Rounds up to whole 8-byte longs by integer division: EV_MAX (31) gives 95 / 64 * 8 = 8
    // bytes, KEY_MAX (767) gives 831 / 64 * 8 = 96.
    std::vector<std::uint8_t> bytes((maxBit + 64) / 64 * 8, 0);
    for (unsigned bit : set) bytes[bit / 8] |= std::uint8_t(1u << (bit % 8));
    return Copy(bytes.data(), bytes.size(), size, true);
}

std::vector<unsigned> KeyCodes() {
    std::vector<unsigned> codes;
    for (const ButtonSpec& b : kButtons) codes.push_back(b.code);
    return codes;
}

std::vector<unsigned> AbsCodes() {
    std::vector<unsigned> codes;
    for (const AxisSpec& a : kAxes) codes.push_back(a.code);
    return codes;
}

template <class Record>
void Append(std::vector<std::uint8_t>& out, std::deque<Record>& queue, std::size_t size) {
    // With 8-byte js_event records, a size of 20 takes two; a third stays queued for the next
    // read.
    const std::size_t n = std::min(size / sizeof(Record), queue.size());
    for (std::size_t i = 0; i < n; ++i) {
        const auto* bytes = reinterpret_cast<const std::uint8_t*>(&queue.front());
        out.insert(out.end(), bytes, bytes + sizeof(Record));
        queue.pop_front();
    }
}

}  // namespace

PadDevice::PadDevice() {
    Rest();
}

void PadDevice::Rest() {
    keys_.reset();
    for (const AxisSpec& a : kAxes) {
        abs_[a.code] = a.info.value;
        // The scaled rest is not 0 for every axis: a trigger rests at -32767. With 0 stored here,
        // a first move to 127, which scales to 0, would look like no change and never reach js0.
        joyAbs_[a.code] = JoydevAxisValue(a, a.info.value);
    }
}

// For a key or an axis, `code` must be in the pad's tables, since AxisByCode returns null for
// others and the result is dereferenced; ParseCommands lets no others through.
void PadDevice::Emit(std::uint16_t type, std::uint16_t code, std::int32_t value) {
    input_event e{};
    gettimeofday(&e.time, nullptr);
    e.type = type;
    e.code = code;
    e.value = value;
    // What joydev makes of it, if anything: a button, or an axis whose scaled value changed.
    std::optional<js_event> joy;
    if (type == EV_KEY) {
        joy = JoydevEvent(JS_EVENT_BUTTON, std::uint8_t(JoydevButtonNumber(code)), value);
    } else if (type == EV_ABS) {
        const std::int16_t scaled = JoydevAxisValue(*AxisByCode(code), value);
        // Moving lx from 0 to 100 stays inside the dead band of 128 and scales to 0 again, so
        // event0 gets an event and js0 none.
        if (scaled != joyAbs_[code]) {
            joyAbs_[code] = scaled;
            joy = JoydevEvent(JS_EVENT_AXIS, std::uint8_t(JoydevAxisNumber(code)), scaled);
        }
    }
    for (auto& [id, client] : clients_) {
        if (client.generation != generation_) continue;
        if (client.interface == Interface::Joydev) {
            if (!joy) continue;
            if (client.joyEvents.size() >= kQueueLimit) {
                // The start-up records already include this change, as Apply stored it before
                // calling Emit, so `joy` is not queued as well.
                const auto startup = JoydevStartup(keys_, abs_);
                client.joyEvents.assign(startup.begin(), startup.end());
            } else {
                client.joyEvents.push_back(*joy);
            }
            continue;
        }
        // The marker goes in ahead of the present event, so the queue starts again with two
        // records.
        if (client.events.size() >= kQueueLimit) {
            client.events.clear();
            input_event dropped = e;
            dropped.type = EV_SYN;
            dropped.code = SYN_DROPPED;
            dropped.value = 0;
            client.events.push_back(dropped);
        }
        client.events.push_back(e);
    }
    if (type != EV_SYN) reportOpen_ = true;
}

void PadDevice::EndReport() {
    // A write that changed nothing, such as pressing a button already held, opened no report and
    // so sends no empty SYN_REPORT.
    if (!reportOpen_) return;
    Emit(EV_SYN, SYN_REPORT, 0);
    reportOpen_ = false;
}

void PadDevice::SetPlugged(bool plugged) {
    // Plugging in a pad that is already in must do nothing: a new generation would cut off its
    // readers.
    if (plugged == plugged_) return;
    EndReport();
    plugged_ = plugged;
    if (plugged) {
        ++generation_;
        return;
    }
    Rest();
    // The files on the pad that went away keep nothing to read.
    for (auto& [id, client] : clients_) {
        client.events.clear();
        client.joyEvents.clear();
    }
}

void PadDevice::Apply(const std::vector<Command>& commands) {
    // "press a", "sync", "release a" in one write queues four records on event0: key 1,
    // SYN_REPORT, key 0, and the SYN_REPORT from the EndReport after the loop. Without "sync",
    // press and release would share one report.
    for (const Command& c : commands) {
        switch (c.kind) {
            case Command::Kind::Key:
                if (plugged_ && keys_.test(c.code) != (c.value != 0)) {
                    keys_.set(c.code, c.value != 0);
                    Emit(EV_KEY, c.code, c.value);
                }
                break;
            case Command::Kind::Abs:
                if (plugged_ && abs_[c.code] != c.value) {
                    abs_[c.code] = c.value;
                    Emit(EV_ABS, c.code, c.value);
                }
                break;
            case Command::Kind::Sync:
                EndReport();
                break;
            case Command::Kind::Unplug:
                SetPlugged(false);
                break;
            case Command::Kind::Plug:
                SetPlugged(true);
                break;
        }
    }
    EndReport();
}

PadDevice::ClientId PadDevice::Open(Interface interface) {
    // Ids count up and are not reused, so the id of a closed file cannot reach another file's
    // queue. A file opened while the pad is out gets the old generation and stays dead after the
    // next plug-in.
    const ClientId id = nextClient_++;
    Client& client = clients_[id] = Client{interface, generation_, {}, {}};
    if (interface == Interface::Joydev) {
        const auto startup = JoydevStartup(keys_, abs_);
        client.joyEvents.assign(startup.begin(), startup.end());
    }
    return id;
}

void PadDevice::Close(ClientId id) {
    clients_.erase(id);
}

bool PadDevice::Alive(ClientId id) const {
    auto it = clients_.find(id);
    // Both tests are needed: the generation rises only at the next plug-in, so until then
    // `plugged_` alone tells that the pad is gone.
    return plugged_ && it != clients_.end() && it->second.generation == generation_;
}

bool PadDevice::HasEvents(ClientId id) const {
    auto it = clients_.find(id);
    return it != clients_.end() && it->second.Queued() > 0;
}

std::size_t PadDevice::RecordSize(ClientId id) const {
    auto it = clients_.find(id);
    const bool joy = it != clients_.end() && it->second.interface == Interface::Joydev;
    return joy ? sizeof(js_event) : sizeof(input_event);
}

std::vector<std::uint8_t> PadDevice::Take(ClientId id, std::size_t size) {
    std::vector<std::uint8_t> out;
    auto it = clients_.find(id);
    if (it == clients_.end()) return out;
    // Open and Emit fill only the queue that matches the file's interface, so at most one of these
    // two calls adds anything.
    Append(out, it->second.events, size);
    Append(out, it->second.joyEvents, size);
    return out;
}

IoctlAnswer PadDevice::Ioctl(ClientId id, unsigned cmd, std::size_t size) const {
    auto it = clients_.find(id);
    if (it == clients_.end()) return Refuse(EBADF);
    return it->second.interface == Interface::Joydev ? JoydevIoctl(cmd, size)
                                                     : EvdevIoctl(cmd, size);
}

IoctlAnswer PadDevice::EvdevIoctl(unsigned cmd, std::size_t size) const {
    // Requests that pass data in, such as EVIOCGRAB, end here.
    if (_IOC_TYPE(cmd) != 'E' || _IOC_DIR(cmd) != _IOC_READ) return Refuse(ENOTTY);
    const unsigned nr = _IOC_NR(cmd);
    // The axis is part of the request number, so a range is matched; the size bits are left out
    // because callers choose the buffer size.
    if (nr >= _IOC_NR(EVIOCGABS(0)) && nr <= _IOC_NR(EVIOCGABS(ABS_MAX))) {
        // As evdev, any axis answers; those the pad lacks are all zeros.
        const unsigned code = nr - _IOC_NR(EVIOCGABS(0));
        input_absinfo info{};
        if (const AxisSpec* a = AxisByCode(code)) {
            info = a->info;
            // The table holds the resting value; the reader needs the present one.
            info.value = abs_[code];
        }
        return CopyValue(info, size);
    }
    if (nr >= _IOC_NR(EVIOCGBIT(0, 0)) && nr <= _IOC_NR(EVIOCGBIT(EV_MAX, 0))) {
        switch (nr - _IOC_NR(EVIOCGBIT(0, 0))) {
            case 0:
                return Bits({EV_SYN, EV_KEY, EV_ABS}, EV_MAX, size);
            case EV_KEY:
                return Bits(KeyCodes(), KEY_MAX, size);
            case EV_ABS:
                return Bits(AbsCodes(), ABS_MAX, size);
            // Types the pad lacks still answer, with an all-zero bitmap of full length rather than
            // an error.
            case EV_REL:
                return Bits({}, REL_MAX, size);
            case EV_MSC:
                return Bits({}, MSC_MAX, size);
            case EV_LED:
                return Bits({}, LED_MAX, size);
            case EV_SND:
                return Bits({}, SND_MAX, size);
            case EV_FF:
                return Bits({}, FF_MAX, size);
            case EV_SW:
                return Bits({}, SW_MAX, size);
            default:
                return Refuse(EINVAL);
        }
    }
    switch (nr) {
        case _IOC_NR(EVIOCGVERSION):
            return CopyValue(int(EV_VERSION), size);
        case _IOC_NR(EVIOCGID):
            return CopyValue(kDeviceId, size);
        case _IOC_NR(EVIOCGNAME(0)):
            return CopyString(kDeviceName, size);
        case _IOC_NR(EVIOCGPHYS(0)):
            return CopyString(kDevicePhys, size);
        case _IOC_NR(EVIOCGUNIQ(0)):
            return Refuse(ENOENT);  // xpad gives the pad none
        case _IOC_NR(EVIOCGPROP(0)):
            return Bits({}, INPUT_PROP_MAX, size);
        case _IOC_NR(EVIOCGKEY(0)): {
            std::vector<unsigned> down;
            for (unsigned code = 0; code < KEY_CNT; ++code) {
                if (keys_.test(code)) down.push_back(code);
            }
            return Bits(down, KEY_MAX, size);
        }
        case _IOC_NR(EVIOCGLED(0)):
            return Bits({}, LED_MAX, size);
        case _IOC_NR(EVIOCGSND(0)):
            return Bits({}, SND_MAX, size);
        case _IOC_NR(EVIOCGSW(0)):
            return Bits({}, SW_MAX, size);
        default:
            return Refuse(ENOTTY);
    }
}

std::string PadDevice::Status() const {
    std::size_t readers = 0, queued = 0;
    for (const auto& [id, client] : clients_) {
        // Files from an earlier pad stay in the map until closed but are not counted; while
        // unplugged, both counts are 0.
        if (client.generation != generation_ || !plugged_) continue;
        ++readers;
        queued += client.Queued();
    }
    std::ostringstream out;
    out << "plugged " << (plugged_ ? 1 : 0) << "\nreaders " << readers << "\nqueued " << queued
        << "\n";
    return out.str();
}

}  // namespace vpad
