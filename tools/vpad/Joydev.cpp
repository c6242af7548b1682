/*
 * Answers for the joystick node from the pad's fixed tables; the present state of buttons and axes
 * is passed in by the caller. Two sorted code lists give the numbering, and the start-up records,
 * later events and ioctl maps all share it, so a reader can turn an event's number back into a
 * code. Axis values go through the same scaling at start-up and on later moves.
 */
#include "Joydev.h"

#include <sys/time.h>

#include <algorithm>
#include <array>
#include <cerrno>

namespace vpad {
namespace {

template <class Control, std::size_t N>
std::array<std::uint16_t, N> SortedCodes(const std::array<Control, N>& controls) {
    std::array<std::uint16_t, N> codes;
    std::transform(controls.begin(), controls.end(), codes.begin(),
                   [](const Control& c) { return c.code; });
    std::sort(codes.begin(), codes.end());
    return codes;
}

const auto kButtonCodes = SortedCodes(kButtons);
// kAxes lists rx before lt, but ABS_Z (2) sorts before ABS_RX (3), so lt is axis 2 and rx axis 3.
const auto kAxisCodes = SortedCodes(kAxes);

template <std::size_t N>
int NumberOf(const std::array<std::uint16_t, N>& codes, unsigned code) {
    auto it = std::find(codes.begin(), codes.end(), code);
    return it == codes.end() ? -1 : int(it - codes.begin());
}

}  // namespace

int JoydevButtonNumber(unsigned code) {
    return NumberOf(kButtonCodes, code);
}

int JoydevAxisNumber(unsigned code) {
    return NumberOf(kAxisCodes, code);
}

// joydev's JS_CORR_BROKEN correction as it sets it up for an axis: a dead band of `flat` around
// the middle, and each side scaled to 32767 in 14-bit fixed point.
std::int16_t JoydevAxisValue(const AxisSpec& axis, std::int32_t value) {
    const input_absinfo& a = axis.info;
    if (a.maximum == a.minimum) return std::int16_t(value);
    const int middle = (a.maximum + a.minimum) / 2;
    const int low = middle - a.flat, high = middle + a.flat;
    // For a stick, `half` is 32767 - 256 = 32511 and `coef` 16513; a full push to 32767 gives
    // 16513 * 32639 >> 14 = 32895, which is over the range until clamped.
    const int half = (a.maximum - a.minimum) / 2 - 2 * a.flat;
    const int coef = half ? (1 << 29) / half : 0;
    long scaled = 0;
    if (value < low) {
        scaled = (long(coef) * (value - low)) >> 14;
    } else if (value > high) {
        scaled = (long(coef) * (value - high)) >> 14;
    }
    // The d-pad's 1 scales to 32768, which would become -32768 in 16 bits without the clamp. A
    // released trigger (0, with the middle at 127) comes out as -32767.
    return std::int16_t(std::clamp(scaled, -32767L, 32767L));
}

// The time is the wall clock in milliseconds cut to 32 bits, so it wraps about every 49.7 days.
js_event JoydevEvent(std::uint8_t type, std::uint8_t number, std::int16_t value) {
    timeval now;
    gettimeofday(&now, nullptr);
    return js_event{std::uint32_t(now.tv_sec * 1000 + now.tv_usec / 1000), value, type, number};
}

std::vector<js_event> JoydevStartup(const std::bitset<KEY_CNT>& keys,
                                    const std::int32_t (&abs)[ABS_CNT]) {
    std::vector<js_event> events;
    for (std::size_t i = 0; i < kButtonCodes.size(); ++i) {
        events.push_back(JoydevEvent(JS_EVENT_BUTTON | JS_EVENT_INIT, std::uint8_t(i),
                                     keys.test(kButtonCodes[i]) ? 1 : 0));
    }
    for (std::size_t i = 0; i < kAxisCodes.size(); ++i) {
        const unsigned code = kAxisCodes[i];
        events.push_back(JoydevEvent(JS_EVENT_AXIS | JS_EVENT_INIT, std::uint8_t(i),
                                     JoydevAxisValue(*AxisByCode(code), abs[code])));
    }
    return events;
}

IoctlAnswer JoydevIoctl(unsigned cmd, std::size_t size) {
    switch (cmd) {
        case JSIOCGVERSION:
            return CopyValue(std::uint32_t(JS_VERSION), size);
        case JSIOCGAXES:
            return CopyValue(std::uint8_t(kAxisCodes.size()), size);
        case JSIOCGBUTTONS:
            return CopyValue(std::uint8_t(kButtonCodes.size()), size);
        default:
            break;
    }
    // Name and map requests carry the caller's buffer size inside `cmd`, so they cannot be matched
    // whole as above; type, direction and number are compared instead.
    if (_IOC_TYPE(cmd) != 'j' || _IOC_DIR(cmd) != _IOC_READ) return Refuse(EINVAL);
    switch (_IOC_NR(cmd)) {
        case _IOC_NR(JSIOCGNAME(0)):
            return CopyString(kDeviceName, size);
        case _IOC_NR(JSIOCGAXMAP): {
            std::uint8_t map[ABS_CNT] = {};
            std::copy(kAxisCodes.begin(), kAxisCodes.end(), map);
            return Copy(map, sizeof map, size, true);
        }
        case _IOC_NR(JSIOCGBTNMAP): {
            std::uint16_t map[KEY_MAX - BTN_MISC + 1] = {};
            std::copy(kButtonCodes.begin(), kButtonCodes.end(), map);
            return Copy(map, sizeof map, size, true);
        }
        default:
            return Refuse(EINVAL);
    }
}

}  // namespace vpad
