#pragma once
#include <cstdint>
#include <string>
#include <vector>

// Writes 8-bit RGBA pictures as PNG files. The image data is stored uncompressed (deflate
// "stored" blocks), which every PNG reader accepts; it needs no compression library.
struct RgbaPicture {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;  // width * height * 4 bytes, rows top to bottom
};

// Returns false (with errno set by the failing call) when the file cannot be written.
bool WritePng(const std::string& path, const RgbaPicture& picture);
