#include "framework/TimerService.h"

#include <algorithm>

#include "framework/Clock.h"
#include "framework/TTimer.h"

namespace fw {

void TimerService::add(TTimer* t) {
    t->order_ = nextOrder_++;
    timers_.push_back(t);
}

void TimerService::remove(TTimer* t) {
    std::erase(timers_, t);
}

std::optional<std::int64_t> TimerService::nextDueUs() const {
    std::optional<std::int64_t> due;
    for (const TTimer* t : timers_) {
        if (t->armed() && (!due || t->dueUs_ < *due)) due = t->dueUs_;
    }
    return due;
}

TTimer* TimerService::earliestDue(std::int64_t now) const {
    TTimer* best = nullptr;
    for (TTimer* t : timers_) {
        if (!t->armed() || t->dueUs_ > now) continue;
        if (!best || t->dueUs_ < best->dueUs_ ||
            (t->dueUs_ == best->dueUs_ && t->order_ < best->order_)) {
            best = t;
        }
    }
    return best;
}

int TimerService::fireDue() {
    const std::int64_t now = clock_.nowUs();
    int count = 0;
    // Each delivered tick moves its timer's due time past `now` (and a restart inside a
    // handler does too), so every timer fires at most once per pass.
    while (TTimer* t = earliestDue(now)) {
        const std::int64_t period = static_cast<std::int64_t>(t->interval_) * 1000;
        const std::int64_t due = t->dueUs_;
        lastLatenessUs_ = now - due;
        // Missed periods are dropped, keeping the timer's phase.
        t->dueUs_ = due + period * (1 + (now - due) / period);
        ++count;
        if (t->OnTimer) t->OnTimer(t);
    }
    return count;
}

TTimer::TTimer(TimerService& service) : service_(service) {
    service_.add(this);
}

TTimer::~TTimer() {
    service_.remove(this);
}

void TTimer::restartCountdown() {
    dueUs_ = service_.clock().nowUs() + static_cast<std::int64_t>(interval_) * 1000;
}

void TTimer::SetEnabled(bool on) {
    if (on == enabled_) return;
    enabled_ = on;
    if (on) restartCountdown();
}

void TTimer::SetInterval(std::uint32_t ms) {
    if (ms == interval_) return;
    interval_ = ms;
    if (enabled_) restartCountdown();
}

}  // namespace fw
