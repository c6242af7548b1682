#include "PadDevice.h"

#include <sys/time.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <sstream>

#include "PadLayout.h"

namespace vpad {
namespace {

// A bitmap as evdev copies it out: whole longs up to `maxBit`, no more than the caller's size.
PadDevice::IoctlAnswer Bits(const std::vector<unsigned>& set, unsigned maxBit, std::size_t size) {
    const std::size_t full = (maxBit + 64) / 64 * 8;
    std::vector<std::uint8_t> bytes(full, 0);
    for (unsigned bit : set) bytes[bit / 8] |= std::uint8_t(1u << (bit % 8));
    bytes.resize(std::min(full, size));
    return {0, int(bytes.size()), bytes};
}

// A string as evdev copies it out: with its terminating zero, cut to the caller's size.
PadDevice::IoctlAnswer String(std::string_view text, std::size_t size) {
    std::vector<std::uint8_t> bytes(text.begin(), text.end());
    bytes.push_back(0);
    bytes.resize(std::min(bytes.size(), size));
    return {0, int(bytes.size()), bytes};
}

template <class T>
PadDevice::IoctlAnswer Struct(const T& value, std::size_t size) {
    std::vector<std::uint8_t> bytes(sizeof(T));
    std::memcpy(bytes.data(), &value, sizeof(T));
    bytes.resize(std::min(bytes.size(), size));
    return {0, 0, bytes};
}

std::vector<unsigned> EventTypes() {
    return {EV_SYN, EV_KEY, EV_ABS};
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

}  // namespace

void PadDevice::Emit(std::uint16_t type, std::uint16_t code, std::int32_t value) {
    input_event e{};
    gettimeofday(&e.time, nullptr);
    e.type = type;
    e.code = code;
    e.value = value;
    for (auto& [id, client] : clients_) {
        if (client.generation != generation_) continue;
        if (client.queue.size() >= kQueueLimit) {
            client.queue.clear();
            input_event dropped = e;
            dropped.type = EV_SYN;
            dropped.code = SYN_DROPPED;
            dropped.value = 0;
            client.queue.push_back(dropped);
        }
        client.queue.push_back(e);
    }
    if (type != EV_SYN) reportOpen_ = true;
}

void PadDevice::EndReport() {
    if (!reportOpen_) return;
    Emit(EV_SYN, SYN_REPORT, 0);
    reportOpen_ = false;
}

void PadDevice::SetPlugged(bool plugged) {
    if (plugged == plugged_) return;
    EndReport();
    plugged_ = plugged;
    if (plugged) {
        ++generation_;
        return;
    }
    keys_.reset();
    for (const AxisSpec& a : kAxes) abs_[a.code] = a.info.value;
    // The files on the pad that went away keep nothing to read.
    for (auto& [id, client] : clients_) client.queue.clear();
}

void PadDevice::Apply(const std::vector<Command>& commands) {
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

PadDevice::ClientId PadDevice::Open() {
    const ClientId id = nextClient_++;
    clients_[id] = Client{generation_, {}};
    return id;
}

void PadDevice::Close(ClientId id) {
    clients_.erase(id);
}

bool PadDevice::Alive(ClientId id) const {
    auto it = clients_.find(id);
    return plugged_ && it != clients_.end() && it->second.generation == generation_;
}

bool PadDevice::HasEvents(ClientId id) const {
    auto it = clients_.find(id);
    return it != clients_.end() && !it->second.queue.empty();
}

std::vector<input_event> PadDevice::Take(ClientId id, std::size_t max) {
    std::vector<input_event> events;
    auto it = clients_.find(id);
    if (it == clients_.end()) return events;
    auto& queue = it->second.queue;
    const std::size_t n = std::min(max, queue.size());
    events.assign(queue.begin(), queue.begin() + n);
    queue.erase(queue.begin(), queue.begin() + n);
    return events;
}

PadDevice::IoctlAnswer PadDevice::Ioctl(unsigned cmd, std::size_t size) const {
    if (_IOC_TYPE(cmd) != 'E' || _IOC_DIR(cmd) != _IOC_READ) return {ENOTTY, 0, {}};
    const unsigned nr = _IOC_NR(cmd);
    if (nr >= _IOC_NR(EVIOCGABS(0)) && nr <= _IOC_NR(EVIOCGABS(ABS_MAX))) {
        // As evdev, any axis answers; those the pad lacks are all zeros.
        const unsigned code = nr - _IOC_NR(EVIOCGABS(0));
        input_absinfo info{};
        if (const AxisSpec* a = AxisByCode(code)) {
            info = a->info;
            info.value = abs_[code];
        }
        return Struct(info, size);
    }
    if (nr >= _IOC_NR(EVIOCGBIT(0, 0)) && nr <= _IOC_NR(EVIOCGBIT(EV_MAX, 0))) {
        switch (nr - _IOC_NR(EVIOCGBIT(0, 0))) {
            case 0:
                return Bits(EventTypes(), EV_MAX, size);
            case EV_KEY:
                return Bits(KeyCodes(), KEY_MAX, size);
            case EV_ABS:
                return Bits(AbsCodes(), ABS_MAX, size);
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
                return {EINVAL, 0, {}};
        }
    }
    switch (nr) {
        case _IOC_NR(EVIOCGVERSION):
            return Struct(int(EV_VERSION), size);
        case _IOC_NR(EVIOCGID):
            return Struct(kDeviceId, size);
        case _IOC_NR(EVIOCGNAME(0)):
            return String(kDeviceName, size);
        case _IOC_NR(EVIOCGPHYS(0)):
            return String(kDevicePhys, size);
        case _IOC_NR(EVIOCGUNIQ(0)):
            return {ENOENT, 0, {}};  // xpad gives the pad none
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
            return {ENOTTY, 0, {}};
    }
}

std::string PadDevice::Status() const {
    std::size_t readers = 0, queued = 0;
    for (const auto& [id, client] : clients_) {
        if (client.generation != generation_ || !plugged_) continue;
        ++readers;
        queued += client.queue.size();
    }
    std::ostringstream out;
    out << "plugged " << (plugged_ ? 1 : 0) << "\nreaders " << readers << "\nqueued " << queued
        << "\n";
    return out.str();
}

}  // namespace vpad
