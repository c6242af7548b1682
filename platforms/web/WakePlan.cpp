#include "platforms/web/WakePlan.h"

#include <algorithm>

namespace fw {

int WakePlan::DelayMs(std::int64_t nowUs, std::int64_t dueUs) {
    const std::int64_t waitUs = dueUs - nowUs;
    expectedUs_ = -1;
    if (waitUs <= 0) return 0;
    std::int64_t delayMs = (waitUs + 999) / 1000;
    if (delayMs * 1000 + latenessUs_ - waitUs > kToleranceUs) {
        delayMs = std::max<std::int64_t>(0, (waitUs - latenessUs_) / 1000);
    }
    // Immediate wakes come within microseconds and say nothing about delayed ones.
    if (delayMs > 0) expectedUs_ = nowUs + delayMs * 1000;
    return static_cast<int>(delayMs);
}

void WakePlan::Woke(std::int64_t nowUs) {
    if (expectedUs_ < 0) return;
    const std::int64_t late = nowUs - expectedUs_;
    expectedUs_ = -1;
    if (late > kThrottledUs) return;
    // Follows the median lateness a step at a time: a wake that comes a few milliseconds late
    // (the page was drawing a frame) moves it no more than a punctual one.
    latenessUs_ += late > latenessUs_ ? kStepUs : -kStepUs;
    latenessUs_ = std::clamp<std::int64_t>(latenessUs_, 0, kToleranceUs / 2);
}

}  // namespace fw
