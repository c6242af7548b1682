#pragma once
#include <linux/input.h>

#include <array>
#include <cstdint>
#include <string_view>

namespace vpad {

// The pad the file system presents: a wired Xbox 360 controller as the kernel's xpad driver
// shows it, so that SDL finds it in its own controller database and maps it as it maps the real
// one. Every table here is what xpad reports for that pad.
inline constexpr std::string_view kDeviceName = "Microsoft X-Box 360 pad";
inline constexpr std::string_view kDevicePhys = "usb-0000:00:14.0-1/input0";
inline constexpr input_id kDeviceId{BUS_USB, 0x045e, 0x028e, 0x0110};

// A button, named by its place on the standard layout (the names the control file takes), with
// a second name of its own.
struct ButtonSpec {
    std::string_view name;
    std::string_view alias;
    std::uint16_t code;
};

// xpad sends the Xbox "X" button (the west one) as BTN_X, which the kernel's headers also call
// BTN_NORTH, and "Y" (north) as BTN_Y alias BTN_WEST; SDL's mapping of this pad expects exactly
// that, so the places map to those codes, not to the header's compass names.
inline constexpr std::array<ButtonSpec, 11> kButtons{{
    {"south", "a", BTN_A},
    {"east", "b", BTN_B},
    {"west", "x", BTN_X},
    {"north", "y", BTN_Y},
    {"tl", "lb", BTN_TL},
    {"tr", "rb", BTN_TR},
    {"select", "back", BTN_SELECT},
    {"start", "start", BTN_START},
    {"mode", "guide", BTN_MODE},
    {"thumbl", "ls", BTN_THUMBL},
    {"thumbr", "rs", BTN_THUMBR},
}};

// An absolute axis: its name in the control file, its code and its range; `info.value` is its
// resting value.
struct AxisSpec {
    std::string_view name;
    std::uint16_t code;
    input_absinfo info;
};

// The sticks (y grows downwards, as xpad reports it), the triggers and the d-pad, which xpad
// reports as the hat axes.
inline constexpr std::array<AxisSpec, 8> kAxes{{
    {"lx", ABS_X, {0, -32768, 32767, 16, 128, 0}},
    {"ly", ABS_Y, {0, -32768, 32767, 16, 128, 0}},
    {"rx", ABS_RX, {0, -32768, 32767, 16, 128, 0}},
    {"ry", ABS_RY, {0, -32768, 32767, 16, 128, 0}},
    {"lt", ABS_Z, {0, 0, 255, 0, 0, 0}},
    {"rt", ABS_RZ, {0, 0, 255, 0, 0, 0}},
    {"hatx", ABS_HAT0X, {0, -1, 1, 0, 0, 0}},
    {"haty", ABS_HAT0Y, {0, -1, 1, 0, 0, 0}},
}};

const ButtonSpec* FindButton(std::string_view name);
const AxisSpec* FindAxis(std::string_view name);
const AxisSpec* AxisByCode(unsigned code);

}  // namespace vpad
