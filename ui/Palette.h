#pragma once
#include "framework/Colors.h"

// Colours of the board and of the guide band, stored in the game state at every start-up.
constexpr fw::TColor kMatrixBgColor = fw::RGB(255, 241, 184);
constexpr fw::TColor kMatrixBorderColor = fw::RGB(230, 195, 55);
constexpr fw::TColor kGuideColor = fw::RGB(255, 190, 114);
constexpr fw::TColor kGuideBorderColor = fw::RGB(255, 190, 114);
// The grey of the message overlay.
constexpr fw::TColor kMessageColor = fw::RGB(197, 197, 197);
