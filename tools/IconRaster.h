#pragma once
#include "PngWriter.h"
#include "framework/TIcon.h"

// The icon as RGBA pixels, each pixel of the picture repeated `scale` times each way with no
// smoothing, so that a larger rendering is the same picture. Transparent pixels get alpha 0.
RgbaPicture IconToRgba(const fw::TIcon& icon, int scale);

// The icon for a platform that cuts it to a shape of its own (a circle, a rounded square): the
// picture at the largest whole scale that keeps it inside the safe zone, the circle about the
// centre whose diameter is 80 % of `size`, centred on `background` and opaque to the edges.
RgbaPicture MaskableIconToRgba(const fw::TIcon& icon, int size, fw::TColor background);

// The program's icon as a Windows icon file: the picture at 32, 64 and 128 pixels, each a whole
// multiple of its 32 x 32 pixels, so every size is the same crisp picture.
std::vector<std::uint8_t> BlockfallIco();
