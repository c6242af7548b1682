#pragma once
#include <cstdint>
#include <optional>
#include <vector>

namespace fw {

class Clock;
class TTimer;

// Keeps the running timers and delivers their ticks in due order, one handler at a time.
// A tick that comes late is not made up: a timer that missed several periods fires once and
// its next tick is the next period boundary still in the future.
class TimerService {
  public:
    explicit TimerService(const Clock& clock) : clock_(clock) {}

    const Clock& clock() const { return clock_; }

    // The earliest due time of a running timer, if any runs.
    std::optional<std::int64_t> nextDueUs() const;

    // Delivers every tick that is due at the clock's current time; each timer at most once.
    // A timer stopped by an earlier handler in the same pass delivers nothing.
    int fireDue();

    // Statistics of the real loop: how late delivered ticks were.
    std::int64_t lastLatenessUs() const { return lastLatenessUs_; }

  private:
    friend class TTimer;
    void add(TTimer* t);
    void remove(TTimer* t);
    TTimer* earliestDue(std::int64_t now) const;

    const Clock& clock_;
    std::vector<TTimer*> timers_;
    std::uint64_t nextOrder_ = 0;
    std::int64_t lastLatenessUs_ = 0;
};

}  // namespace fw
