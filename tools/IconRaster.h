#pragma once
#include "PngWriter.h"
#include "framework/TIcon.h"

// The icon as RGBA pixels, each pixel of the picture repeated `scale` times each way with no
// smoothing, so that a larger rendering is the same picture. Transparent pixels get alpha 0.
RgbaPicture IconToRgba(const fw::TIcon& icon, int scale);
