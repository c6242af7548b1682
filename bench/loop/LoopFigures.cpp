/*
 * Picks percentiles from samples and prints verdicts and figures for the report.
 */
#include "bench/loop/LoopFigures.h"

#include <algorithm>
#include <cstdio>

namespace loopbench {

double Percentile(std::vector<std::int64_t> v, double p) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    // Adding 0.5 rounds to the nearest index: four samples at p 0.5 give index 2, the third.
    const auto i = static_cast<std::size_t>(p * static_cast<double>(v.size() - 1) + 0.5);
    return static_cast<double>(v[std::min(i, v.size() - 1)]);
}

const char* Verdict(bool goalMet) {
    return goalMet ? "goal met" : "GOAL MISSED";
}

void Figure(const char* name, double value) {
    std::printf("figure %s %.3f\n", name, value);
}

}  // namespace loopbench
