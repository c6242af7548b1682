#pragma once
#include <cstddef>
#include <string>

namespace stress {

// In the binaries that link the harness, `game` lies between two guard blocks of a known
// pattern (GuardedGame.cpp). A write that runs off either end of the game state, or a stray
// board index that lands just outside it, changes a guard byte.
inline constexpr std::size_t kGuardBytes = 4096;
inline constexpr unsigned char kGuardPattern = 0xA5;

// Empty while both guards hold their pattern; otherwise where the first changed byte is.
std::string CheckGuards();

// For the harness's own tests: the address of a guard byte, `offset` bytes before (negative)
// or after (positive, counted from the end of the state) the game state.
unsigned char* GuardByte(std::ptrdiff_t offset);

}  // namespace stress
