#pragma once
#include "PngWriter.h"
#include "framework/TIcon.h"

// The icon as RGBA pixels, each pixel of the picture repeated `scale` times each way with no
// smoothing, so that a larger rendering is the same picture. Transparent pixels get alpha 0.
RgbaPicture IconToRgba(const fw::TIcon& icon, int scale);

// The program's icon as a Windows icon file: the picture at 32, 64 and 128 pixels, each a whole
// multiple of its 32 x 32 pixels, so every size is the same crisp picture.
std::vector<std::uint8_t> BlockfallIco();
