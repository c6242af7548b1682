#pragma once
#include <cstdint>

#include "framework/Random.h"

namespace stress {

// A small, fast generator whose output depends on its seed alone.
class SplitMix {
  public:
    explicit SplitMix(std::uint64_t seed) : state_(seed) {}
    std::uint64_t Next() {
        std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // Uniform enough below small bounds: the bias of a 64-bit modulo is negligible here.
    std::uint64_t Below(std::uint64_t bound) { return Next() % bound; }

  private:
    std::uint64_t state_;
};

// The game's random source in the harness: the same seed gives the same tetriminoes and
// background colours, whatever the clock says at start-up. Draws for tetriminoes (below 7) and
// for colours come from separate streams, so that an event list shortened by removing events
// that only change colours (help, pause, level-ups) still gets the same tetriminoes.
class SeededRandom final : public fw::RandomSource {
  public:
    explicit SeededRandom(std::uint64_t seed) : pieces_(seed), colours_(~seed) {}
    void seed(std::uint64_t) override {}
    int below(int bound) override {
        if (bound < 1) return 0;
        SplitMix& stream = bound == 7 ? pieces_ : colours_;
        return static_cast<int>(stream.Below(static_cast<std::uint64_t>(bound)));
    }

  private:
    SplitMix pieces_;
    SplitMix colours_;
};

}  // namespace stress
