#pragma once
#include <cstdint>
#include <memory>

namespace fw {

// The pseudo-random number source: uniform integers below a bound.
class RandomSource {
  public:
    virtual ~RandomSource() = default;
    virtual void seed(std::uint64_t s) = 0;
    // A uniform integer in 0 .. bound - 1; bound must be at least 1.
    virtual int below(int bound) = 0;
};

// The process-wide source. A replacement (a scripted one in tests) may be installed;
// passing nullptr restores the default generator.
RandomSource& Random();
void SetRandomSource(std::unique_ptr<RandomSource> source);

inline int RandomBelow(int bound) {
    return Random().below(bound);
}

}  // namespace fw
