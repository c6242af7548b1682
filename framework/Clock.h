#pragma once
#include <cstdint>

namespace fw {

// Time source of the timer service, in microseconds from an arbitrary origin.
class Clock {
  public:
    virtual ~Clock() = default;
    virtual std::int64_t nowUs() const = 0;
    // A value to seed the random number source with.
    virtual std::uint64_t seed() const = 0;
};

// The real monotonic clock.
class SteadyClock final : public Clock {
  public:
    std::int64_t nowUs() const override;
    std::uint64_t seed() const override;
};

// Virtual time for tests: it moves only when told to.
class ManualClock final : public Clock {
  public:
    std::int64_t nowUs() const override { return now_; }
    std::uint64_t seed() const override { return seed_; }
    void setUs(std::int64_t t) { now_ = t; }
    void setSeed(std::uint64_t s) { seed_ = s; }

  private:
    std::int64_t now_ = 0;
    std::uint64_t seed_ = 1;
};

}  // namespace fw
