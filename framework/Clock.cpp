/*
 * Takes time from the steady clock, which never steps back, and the seed from the system clock,
 * which differs between runs.
 */
#include "framework/Clock.h"

#include <chrono>

namespace fw {

std::int64_t SteadyClock::nowUs() const {
    using namespace std::chrono;
    return duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
}

std::uint64_t SteadyClock::seed() const {
    using namespace std::chrono;
    return static_cast<std::uint64_t>(
        duration_cast<nanoseconds>(system_clock::now().time_since_epoch()).count());
}

}  // namespace fw
