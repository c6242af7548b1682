/*
 * Holds one process-wide random source, a Mersenne Twister unless another is installed; Random()
 * hands out whatever the slot holds at that moment.
 */
#include "framework/Random.h"

#include <random>
#include <stdexcept>

namespace fw {
namespace {

class Mt19937Source final : public RandomSource {
  public:
    void seed(std::uint64_t s) override {
        // Folds the high half into the low one, so both affect the seed; a value below 2^32 stays
        // as it is.
        engine_.seed(static_cast<std::mt19937::result_type>(s ^ (s >> 32)));
    }
    int below(int bound) override {
        if (bound < 1) throw std::invalid_argument("RandomBelow: bound must be at least 1");
        // uniform_int_distribution rejects out-of-range draws, so there is no modulo bias.
        return std::uniform_int_distribution<int>(0, bound - 1)(engine_);
    }

  private:
    // The fixed seed makes runs repeat until seed() is called.
    std::mt19937 engine_{1};
};

std::unique_ptr<RandomSource>& slot() {
    static std::unique_ptr<RandomSource> source = std::make_unique<Mt19937Source>();
    return source;
}

}  // namespace

RandomSource& Random() {
    return *slot();
}

void SetRandomSource(std::unique_ptr<RandomSource> source) {
    // The old source is destroyed here, so a reference kept from Random() dangles.
    slot() = source ? std::move(source) : std::make_unique<Mt19937Source>();
}

}  // namespace fw
