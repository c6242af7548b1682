#pragma once
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

namespace e2e {

struct Rgb {
    std::uint8_t r = 0;
    std::uint8_t g = 0;
    std::uint8_t b = 0;

    friend bool operator==(const Rgb&, const Rgb&) = default;
};

std::ostream& operator<<(std::ostream& out, const Rgb& c);

// One picture of a window's client area, as the X server holds it.
struct Capture {
    int width = 0;
    int height = 0;
    std::vector<Rgb> pixels;  // rows top to bottom

    bool Contains(int x, int y) const { return x >= 0 && y >= 0 && x < width && y < height; }
    // The colour at (x, y) of the client area; throws outside it.
    Rgb At(int x, int y) const;
    // Writes the picture as an opaque PNG; false if the file cannot be written.
    bool SavePng(const std::string& path) const;
};

}  // namespace e2e
