#pragma once
#include <cstdint>

namespace fw {

// A colour packed as 0x00BBGGRR: red in the low byte, blue in the third.
using TColor = std::uint32_t;

constexpr TColor RGB(int r, int g, int b) {
    return static_cast<TColor>((r & 0xFF) | ((g & 0xFF) << 8) | ((b & 0xFF) << 16));
}
constexpr int GetRValue(TColor c) {
    return static_cast<int>(c & 0xFF);
}
constexpr int GetGValue(TColor c) {
    return static_cast<int>((c >> 8) & 0xFF);
}
constexpr int GetBValue(TColor c) {
    return static_cast<int>((c >> 16) & 0xFF);
}

constexpr TColor clBlack = RGB(0, 0, 0);
constexpr TColor clWhite = RGB(255, 255, 255);
constexpr TColor clSkyBlue = RGB(166, 202, 240);
constexpr TColor clBtnFace = RGB(240, 240, 240);
constexpr TColor clBtnHighlight = RGB(255, 255, 255);
constexpr TColor clBtnShadow = RGB(160, 160, 160);
// The system's window-text colour.
constexpr TColor clWindowText = clBlack;

}  // namespace fw
