/*
 * Reads single pixels of a captured picture, prints colours for messages and writes the picture to
 * a PNG file.
 */
#include "harness/Capture.h"

#include <stdexcept>

#include "PngWriter.h"

namespace e2e {

std::ostream& operator<<(std::ostream& out, const Rgb& c) {
    // Without int{} the 8-bit channels would print as characters.
    return out << "RGB(" << int{c.r} << ", " << int{c.g} << ", " << int{c.b} << ")";
}

Rgb Capture::At(int x, int y) const {
    if (!Contains(x, y)) {
        throw std::out_of_range("pixel (" + std::to_string(x) + ", " + std::to_string(y) +
                                ") lies outside the captured " + std::to_string(width) + " x " +
                                std::to_string(height));
    }
    // Rows follow each other without padding: in a picture 10 wide, (3, 2) is element 23.
    return pixels[static_cast<std::size_t>(y) * width + x];
}

bool Capture::SavePng(const std::string& path) const {
    RgbaPicture picture;
    picture.width = width;
    picture.height = height;
    picture.rgba.reserve(pixels.size() * 4);
    for (const Rgb& p : pixels) {
        picture.rgba.insert(picture.rgba.end(), {p.r, p.g, p.b, 0xFF});
    }
    return WritePng(path, picture);
}

}  // namespace e2e
