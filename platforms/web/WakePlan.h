#pragma once
#include <cstdint>

namespace fw {

// Plans the page's timer wakes. A browser takes a wake's delay in whole milliseconds and runs
// it a little after that, a fraction of a millisecond late as a rule. Asked
// for the next tick rounded up, a 1 ms timer's wakes each add that lateness to the last, until
// a period is missed and its tick is lost. A tick delivered late but within its period loses
// nothing: the next is still due on the timer's own beat. So the plan asks for the rounded-up
// delay while the wake it expects stays within 0.8 ms of the tick; beyond that it asks for the
// whole milliseconds that end before the tick, allowing for the lateness it has seen, and then
// for immediate wakes until the tick is due.
class WakePlan {
  public:
    // How late after its tick a wake may be expected before the plan wakes early instead.
    static constexpr std::int64_t kToleranceUs = 800;
    // A wake later than this was held back by the browser (a hidden tab runs its timers about
    // once a second), not made late by its scheduling: it says nothing about the next one.
    static constexpr std::int64_t kThrottledUs = 4000;
    // How far one wake moves the estimate of the lateness.
    static constexpr std::int64_t kStepUs = 20;

    // The delay, in whole milliseconds, to ask for at `nowUs` for a tick due at `dueUs`.
    int DelayMs(std::int64_t nowUs, std::int64_t dueUs);
    // The wake asked for last arrived at `nowUs`.
    void Woke(std::int64_t nowUs);

    std::int64_t LatenessUs() const { return latenessUs_; }

  private:
    std::int64_t latenessUs_ = 250;  // estimate of a delayed wake's median lateness
    std::int64_t expectedUs_ = -1;   // when the delayed wake asked for last is due to come
};

}  // namespace fw
