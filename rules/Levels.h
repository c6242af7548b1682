#pragma once
#include <cstdint>

// The speed rules of a level-up.
// Gravity: 1000, 750, 500, 250, 150, 50, 30, 10, 8, 6, 4, 2, 1, 1, ... ms.
constexpr std::uint32_t NextGravityInterval(std::uint32_t v) {
    if (v > 250) return v - 250;
    if (v > 50) return v - 100;
    if (v > 20) return v - 20;
    if (v > 2) return v - 2;
    return 1;
}

// Lock delay: 50 ms shorter while that leaves more than 150 ms, so it never falls below 200.
constexpr std::uint32_t NextLockDelayInterval(std::uint32_t v) {
    return v > 200 ? v - 50 : v;
}

// The next level's goal: half as many rows again, rounded down.
constexpr std::int32_t NextLevelGoal(std::int32_t goal) {
    return goal * 3 / 2;
}
