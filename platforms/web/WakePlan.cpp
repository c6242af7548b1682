#include "platforms/web/WakePlan.h"

#include <algorithm>
#include <utility>

namespace fw {

void WakePlan::Read(std::int64_t nowUs) {
    wholeReadings_ = nowUs % 1000 == 0 ? std::min(wholeReadings_ + 1, kCoarseReadings) : 0;
}

int WakePlan::DelayMs(std::int64_t nowUs, std::int64_t dueUs) {
    Read(nowUs);
    const std::int64_t waitUs = dueUs - nowUs;
    expectedUs_ = -1;
    if (CoarseClock()) return CoarseDelayMs(nowUs, waitUs);
    woke_ = false;
    immediateAtUs_ = -1;
    if (waitUs <= 0) return 0;
    std::int64_t delayMs = (waitUs + 999) / 1000;
    if (delayMs * 1000 + latenessUs_ - waitUs > kToleranceUs) {
        delayMs = std::max<std::int64_t>(0, (waitUs - latenessUs_) / 1000);
    }
    // Immediate wakes come within microseconds and say nothing about delayed ones.
    if (delayMs > 0) expectedUs_ = nowUs + delayMs * 1000;
    return static_cast<int>(delayMs);
}

int WakePlan::CoarseDelayMs(std::int64_t nowUs, std::int64_t waitUs) {
    const bool woke = std::exchange(woke_, false);
    const bool stepped = woke && immediateAtUs_ >= 0 && nowUs > immediateAtUs_;
    immediateAtUs_ = -1;
    if (stepped) {
        // The clock stepped between two immediate wakes: the tick due at the step has just
        // come, at the start of its millisecond.
        if (onBeat_ && run_ >= longestRun_ && ++runsKept_ >= kRunsBeforeLonger) {
            longestRun_ = std::min(longestRun_ + 1, kLongestRun);
            runsKept_ = 0;
        }
        onBeat_ = true;
        run_ = 0;
    } else if (!woke) {
        onBeat_ = false;
    }
    if (waitUs <= 0) return 0;
    if (waitUs > 1000) {
        // Ticks further off than the clock's next step lose nothing to a wake's lateness.
        onBeat_ = false;
        const std::int64_t delayMs = (waitUs + 999) / 1000;
        expectedUs_ = nowUs + delayMs * 1000;
        return static_cast<int>(delayMs);
    }
    if (onBeat_ && run_ < longestRun_) {
        ++run_;
        expectedUs_ = nowUs + 1000;
        return 1;
    }
    immediateAtUs_ = nowUs;
    return 0;
}

void WakePlan::Woke(std::int64_t nowUs) {
    Read(nowUs);
    woke_ = true;
    if (expectedUs_ < 0) return;
    const std::int64_t late = nowUs - expectedUs_;
    expectedUs_ = -1;
    if (late > kThrottledUs) {
        onBeat_ = false;
        return;
    }
    if (CoarseClock()) {
        // A whole step late: the run carried the tick past its millisecond.
        if (late >= 1000 && onBeat_) {
            longestRun_ = std::max(1, run_ - 1);
            runsKept_ = 0;
            onBeat_ = false;
        }
        return;
    }
    // Follows the median lateness a step at a time: a wake that comes a few milliseconds late
    // (the page was drawing a frame) moves it no more than a punctual one.
    latenessUs_ += late > latenessUs_ ? kStepUs : -kStepUs;
    latenessUs_ = std::clamp<std::int64_t>(latenessUs_, 0, kToleranceUs / 2);
}

}  // namespace fw
