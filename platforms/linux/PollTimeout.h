#pragma once
#include <ctime>

#include <algorithm>
#include <cstdint>

#include "framework/Clock.h"

namespace fw {

// ppoll's timeout for a wait until `deadlineUs` on the steady clock, kept in `storage`: nullptr
// (no limit) for -1, no time at all for a deadline past.
inline timespec* PollTimeout(std::int64_t deadlineUs, timespec& storage) {
    if (deadlineUs < 0) return nullptr;
    const std::int64_t left = std::max<std::int64_t>(0, deadlineUs - SteadyClock().nowUs());
    storage.tv_sec = static_cast<time_t>(left / 1'000'000);
    storage.tv_nsec = static_cast<long>(left % 1'000'000 * 1000);
    return &storage;
}

}  // namespace fw
