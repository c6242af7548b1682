#pragma once
#include <linux/joystick.h>

#include <bitset>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "IoctlAnswer.h"
#include "PadLayout.h"

namespace vpad {

// The pad's joystick node (js0) as the kernel's joydev driver makes it of an evdev device:
// buttons and axes numbered in the order of their codes, axis values scaled to -32767..32767
// by joydev's default correction, and on open one JS_EVENT_INIT event for every button and axis.
int JoydevButtonNumber(unsigned code);
int JoydevAxisNumber(unsigned code);
std::int16_t JoydevAxisValue(const AxisSpec& axis, std::int32_t value);

js_event JoydevEvent(std::uint8_t type, std::uint8_t number, std::int16_t value);
// The events a file gets as it opens: every button, then every axis, at its present state.
std::vector<js_event> JoydevStartup(const std::bitset<KEY_CNT>& keys,
                                    const std::int32_t (&abs)[ABS_CNT]);

// The joydev ioctls (version, counts, name, axis and button maps); the rest fail with EINVAL,
// as joydev's do.
IoctlAnswer JoydevIoctl(unsigned cmd, std::size_t size);

}  // namespace vpad
