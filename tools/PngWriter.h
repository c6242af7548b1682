#pragma once
#include <cstdint>
#include <string>
#include <vector>

// Writes 8-bit RGBA pictures as compressed PNG files through libpng, with a palette where the
// picture has at most 256 colours.
struct RgbaPicture {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;  // width * height * 4 bytes, rows top to bottom
};

// Returns false when the file cannot be written; `error` (when given) then says why.
bool WritePng(const std::string& path, const RgbaPicture& picture, std::string* error = nullptr);
