#pragma once
#include <bitset>
#include <set>

#include "framework/Pad.h"

// What the controller's commands remember between presses.
struct ControllerState {
    std::set<int> backHeld;    // pads whose Back is down
    std::set<int> backUsed;    // of those, the ones whose Back has begun a new game with Start
    std::set<int> playedGame;  // pads that gave a command to the game that runs
};

// The controls whose held presses repeat: the directions, soft drop included.
std::bitset<fw::kPadButtonCount> RepeatingPadControls();
