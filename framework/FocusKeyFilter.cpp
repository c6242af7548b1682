#include "framework/FocusKeyFilter.h"

#include <algorithm>

namespace fw {

void FocusKeyFilter::SetRepeatTiming(std::int64_t delayUs, std::int64_t intervalUs) {
    delayUs_ = std::max<std::int64_t>(0, delayUs);
    intervalUs_ = std::max<std::int64_t>(0, intervalUs);
    if (intervalUs_ == 0) repeating_.reset();
}

bool FocusKeyFilter::KeyDown(int key, KeyDownSource source, bool desktopRepeats,
                             std::int64_t nowUs) {
    switch (source) {
        case KeyDownSource::FocusReport:
            return false;
        case KeyDownSource::Repeat:
            return true;
        case KeyDownSource::Press:
            break;
    }
    repeating_.reset();
    if (!desktopRepeats && intervalUs_ > 0) {
        repeating_ = key;
        dueUs_ = nowUs + delayUs_;
    }
    return true;
}

void FocusKeyFilter::Released(int key) {
    if (repeating_ == key) repeating_.reset();
}

void FocusKeyFilter::FocusLost() {
    repeating_.reset();
}

std::optional<std::int64_t> FocusKeyFilter::RepeatDueUs() const {
    if (!repeating_) return std::nullopt;
    return dueUs_;
}

std::optional<int> FocusKeyFilter::TakeRepeat(std::int64_t nowUs) {
    if (!repeating_ || nowUs < dueUs_) return std::nullopt;
    // Paced from when each was due, so that late wake-ups do not slow the rate; after a stall
    // of more than an interval the next one is an interval away rather than a burst.
    dueUs_ += intervalUs_;
    if (dueUs_ <= nowUs) dueUs_ = nowUs + intervalUs_;
    return repeating_;
}

}  // namespace fw
