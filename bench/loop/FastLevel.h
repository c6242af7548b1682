#pragma once

namespace loopbench {

// The level whose 1 ms gravity the loop benchmarks measure.
constexpr int kFastLevel = 13;

// Puts the running game at kFastLevel as a game that got there has it: the counters, the side
// panels, 1 ms gravity and a 200 ms lock delay.
void SetFastLevel();

}  // namespace loopbench
