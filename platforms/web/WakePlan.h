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
//
// A page that is not isolated from other origins may get a clock that steps in whole
// milliseconds (Firefox, WebKit). Lateness below a millisecond cannot be seen on it, so for a
// tick due at the clock's next step the plan counts instead: after a run of delayed wakes it
// asks for immediate ones until the clock steps, which puts the tick back at the start of its
// millisecond. A delayed wake that comes a whole step later than asked shows the run was too
// long, and the run is shortened; runs that keep their beat lengthen it again, slowly. After a
// frame, a key or anything else that was not the wake asked for, where within its millisecond
// the page stands is unknown, and the next tick is reached by immediate wakes.
class WakePlan {
  public:
    // How late after its tick a wake may be expected before the plan wakes early instead.
    static constexpr std::int64_t kToleranceUs = 800;
    // A wake later than this was held back by the browser (a hidden tab runs its timers about
    // once a second), not made late by its scheduling: it says nothing about the next one.
    static constexpr std::int64_t kThrottledUs = 4000;
    // How far one wake moves the estimate of the lateness.
    static constexpr std::int64_t kStepUs = 20;
    // Readings in a row, each a whole millisecond, that show the clock steps in milliseconds.
    static constexpr int kCoarseReadings = 16;
    // The longest and the first run of delayed wakes between two steps reached by immediate
    // ones, and how many runs must keep their beat before the next may be one wake longer.
    static constexpr int kLongestRun = 16;
    static constexpr int kFirstRun = 2;
    static constexpr int kRunsBeforeLonger = 32;

    // The delay, in whole milliseconds, to ask for at `nowUs` for a tick due at `dueUs`.
    int DelayMs(std::int64_t nowUs, std::int64_t dueUs);
    // The wake asked for last arrived at `nowUs`.
    void Woke(std::int64_t nowUs);

    std::int64_t LatenessUs() const { return latenessUs_; }
    bool CoarseClock() const { return wholeReadings_ >= kCoarseReadings; }
    int LongestRun() const { return longestRun_; }

  private:
    void Read(std::int64_t nowUs);
    int CoarseDelayMs(std::int64_t nowUs, std::int64_t waitUs);

    std::int64_t latenessUs_ = 250;  // estimate of a delayed wake's median lateness
    std::int64_t expectedUs_ = -1;   // when the delayed wake asked for last is due to come

    int wholeReadings_ = 0;            // clock readings in a row that were whole milliseconds
    bool woke_ = false;                // this plan follows the wake asked for last
    std::int64_t immediateAtUs_ = -1;  // the clock when the last immediate wake was asked for
    bool onBeat_ = false;              // the last tick came at the start of its millisecond
    int run_ = 0;                      // delayed wakes since then
    int longestRun_ = kFirstRun;
    int runsKept_ = 0;
};

}  // namespace fw
