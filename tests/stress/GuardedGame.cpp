// The storage of `game` for the stress, fuzz and soak binaries: the same zero-initialised
// GameState as rules/GameState.cpp, but between two guard blocks. Because this object file is
// linked before the game library, the library's own definition is never pulled in (it holds
// nothing else); should that ever change, the link fails on a duplicate `game`.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "rules/GameState.h"
#include "stress/GameGuards.h"

namespace {

struct GuardedGame {
    unsigned char before[stress::kGuardBytes];
    GameState state;
    unsigned char after[stress::kGuardBytes];
};

constexpr GuardedGame MakeGuardedGame() {
    GuardedGame g{};
    for (unsigned char& b : g.before) b = stress::kGuardPattern;
    for (unsigned char& b : g.after) b = stress::kGuardPattern;
    return g;
}

}  // namespace

extern "C" {
// Constant-initialised: the guards hold their pattern and the state is zero before any code
// runs, as the program's own `game` is.
__attribute__((used)) GuardedGame blockfall_guarded_game = MakeGuardedGame();
}

static_assert(offsetof(GuardedGame, state) == stress::kGuardBytes);
static_assert(stress::kGuardBytes == 4096, "the symbol offset below is written out");

// `game` names the state inside the guarded block.
asm(".globl game\n"
    ".set game, blockfall_guarded_game + 4096\n");

namespace stress {

std::string CheckGuards() {
    const auto* g = &blockfall_guarded_game;
    // Compared as numbers the optimiser cannot see through: to the compiler `game` and the
    // guarded block are distinct objects, so it would fold a plain comparison of addresses.
    auto where = reinterpret_cast<std::uintptr_t>(&game);
    asm volatile("" : "+r"(where));
    if (where != reinterpret_cast<std::uintptr_t>(&g->state)) {
        return "guards: `game` is not the guarded state (the library's definition was linked)";
    }
    static const GuardedGame pristine = MakeGuardedGame();
    if (std::memcmp(g->before, pristine.before, kGuardBytes) == 0 &&
        std::memcmp(g->after, pristine.after, kGuardBytes) == 0) {
        return {};
    }
    for (std::size_t i = 0; i < kGuardBytes; ++i) {
        if (g->before[i] != kGuardPattern) {
            char buf[128];
            std::snprintf(buf, sizeof buf, "guards: byte %zd before the game state was written",
                          static_cast<std::ptrdiff_t>(kGuardBytes - i));
            return buf;
        }
        if (g->after[i] != kGuardPattern) {
            char buf[128];
            std::snprintf(buf, sizeof buf, "guards: byte %zu after the game state was written",
                          i + 1);
            return buf;
        }
    }
    return {};
}

unsigned char* GuardByte(std::ptrdiff_t offset) {
    auto* g = &blockfall_guarded_game;
    if (offset < 0) return g->before + kGuardBytes + offset;
    return g->after + offset - 1;
}

}  // namespace stress
