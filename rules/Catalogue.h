#pragma once
#include <array>
#include <cstdint>

#include "framework/Colors.h"
#include "rules/GameState.h"

// How a turn finds the base point of the current shape from its cells.
enum class BaseRule {
    FromCell1,       // cell 1 minus (1, 1): the O turns in place
    FromTurnOffset,  // cell 1 minus its offset in the stored turn state: the I keeps its box
    FromCell2,       // cell 2 minus (2, 2): the others turn about cell 2
};

struct TetriminoType {
    char letter;
    fw::TColor color;
    std::int32_t spawnColumn;
    BaseRule baseRule;
    // Offsets (dx, dy) from the base point of cells 1 to 4 in turn states 1 to 4.
    std::array<std::array<Cell, 4>, 4> shapes;
};

constexpr int kTypeCount = 7;

// Types 1..7 are kTetriminoes[0..6]: O, L, J, I, T, Z, S.
extern const std::array<TetriminoType, kTypeCount> kTetriminoes;

inline const TetriminoType& TypeOf(std::int32_t type) {
    return kTetriminoes.at(type - 1);
}
