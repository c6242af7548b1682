#pragma once
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

namespace vpad {

// An ioctl's answer: `error` 0 and `result` with the bytes to copy out, or an errno.
struct IoctlAnswer {
    int error = 0;
    int result = 0;
    std::vector<std::uint8_t> out;
};

inline IoctlAnswer Refuse(int error) {
    return {error, 0, {}};
}

// `n` bytes at `data`, cut to the caller's `size`; the result is `result`, or with `counted`
// the number of bytes copied (as the variable-sized ioctls of evdev and joydev answer).
inline IoctlAnswer Copy(const void* data, std::size_t n, std::size_t size, bool counted,
                        int result = 0) {
    const std::size_t len = std::min(n, size);
    std::vector<std::uint8_t> out(len);
    std::memcpy(out.data(), data, len);
    return {0, counted ? int(len) : result, out};
}

template <class T>
IoctlAnswer CopyValue(const T& value, std::size_t size) {
    return Copy(&value, sizeof value, size, false);
}

// A string with its terminating zero, cut to the caller's size; the result is the bytes copied.
inline IoctlAnswer CopyString(std::string_view text, std::size_t size) {
    std::vector<char> bytes(text.begin(), text.end());
    bytes.push_back(0);
    return Copy(bytes.data(), bytes.size(), size, true);
}

}  // namespace vpad
