#pragma once
#include <cstdint>
#include <vector>

#include "PngWriter.h"

// A Windows icon file (.ico) holding each picture as an uncompressed 32-bit image with alpha,
// in the order given. Every picture must be square and at most 256 pixels wide.
std::vector<std::uint8_t> EncodeIco(const std::vector<RgbaPicture>& pictures);
