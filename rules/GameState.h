#pragma once
#include <cstdint>

#include "framework/Colors.h"

// A board or tetrimino cell: column 1..10 from the left, row 1..20 from the top; rows of 0
// or less lie above the board.
struct Cell {
    std::int32_t x;
    std::int32_t y;
};

constexpr int kColumns = 10;
constexpr int kRows = 20;

// Every variable of the game. There is exactly one instance, `game`, zero until start-up.
// The board is stored column by column: cell (c, r) is matrixCells[c - 1][r - 1].
struct GameState {
    Cell ttmPos[4];
    std::int32_t matrixCells[kColumns][kRows];
    fw::TColor matrixColors[kColumns][kRows];
    std::int32_t ttmType;
    std::int32_t ttmTurn;
    std::uint8_t ttmFree;
    fw::TColor ttmColor;
    std::int32_t moveInterval;
    std::int32_t moveMaxInterval;
    std::int32_t levelLines;
    std::int32_t totalLines;
    std::int32_t levelGoal;
    std::int32_t level;
    std::int32_t bgRed, bgGreen, bgBlue;
    std::uint8_t gameOn;
    std::uint8_t gamePaused;
    std::uint8_t helpShown;
    std::uint8_t moveWasEnabled;
    std::uint8_t moveMaxWasEnabled;
    fw::TColor matrixBgColor, matrixBorderColor, guideColor, guideBorderColor;

    // Board access for a cell known to lie on the board.
    std::int32_t& cellAt(std::int32_t x, std::int32_t y) { return matrixCells[x - 1][y - 1]; }
    fw::TColor& colorAt(std::int32_t x, std::int32_t y) { return matrixColors[x - 1][y - 1]; }
};

// True for a cell inside the 10 x 20 board.
constexpr bool OnBoard(std::int32_t x, std::int32_t y) {
    return x >= 1 && x <= kColumns && y >= 1 && y <= kRows;
}

extern GameState game;
