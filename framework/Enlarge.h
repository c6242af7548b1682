#pragma once
#include <cstdint>

#include "framework/Bitmap.h"

namespace fw {

// Copies `source` into a picture of `width` x `height` pixels of the same kind at `pixels`,
// rows `pitch` bytes apart, with every pixel of `source` as an n x n square: how a window shows
// a frame on a desktop that enlarges programs n times. Only as much is written as the target
// holds; a target larger than n times the source keeps what it had beyond.
void Enlarge(const Bitmap& source, int n, std::uint32_t* pixels, int width, int height, int pitch);

}  // namespace fw
