#pragma once
// The arithmetic and the printing shared by the loop benchmark's report.
#include <cstdint>
#include <vector>

namespace loopbench {

// The value at fraction `p` (0..1) of the sorted values, nearest rank; 0 for none.
double Percentile(std::vector<std::int64_t> v, double p);

const char* Verdict(bool goalMet);

// "figure <name> <value>": one figure for scripts/loop-bench.sh's table.
void Figure(const char* name, double value);

}  // namespace loopbench
