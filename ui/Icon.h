#pragma once
#include "framework/TIcon.h"

// The program's icon: 32 x 32 pixels in 16 colours.
const fw::TIcon& BlockfallIcon();
