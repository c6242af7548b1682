#include "rules/GameState.h"

// Static storage: every field is zero before any code runs.
GameState game;
