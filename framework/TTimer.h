#pragma once
#include <cstdint>
#include <functional>

#include "framework/TObject.h"

namespace fw {

class TimerService;

// An interval timer. Starting a stopped timer begins a fresh countdown of the full interval;
// starting a running one changes nothing; stopping discards the countdown. Ticks are
// delivered by the timer service on the UI thread, at most one pending per timer.
class TTimer : public TObject {
  public:
    explicit TTimer(TimerService& service);
    ~TTimer() override;
    TTimer(const TTimer&) = delete;
    TTimer& operator=(const TTimer&) = delete;

    bool Enabled() const { return enabled_; }
    void SetEnabled(bool on);
    std::uint32_t Interval() const { return interval_; }
    // Changing the interval of a running timer starts its countdown over with the new value.
    void SetInterval(std::uint32_t ms);

    std::function<void(TObject* sender)> OnTimer;

  private:
    friend class TimerService;
    void restartCountdown();
    bool armed() const { return enabled_ && interval_ > 0; }

    TimerService& service_;
    bool enabled_ = false;
    std::uint32_t interval_ = 1000;
    std::int64_t dueUs_ = 0;
    std::uint64_t order_ = 0;  // registration order, breaks ties between equal due times
};

}  // namespace fw
