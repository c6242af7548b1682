/*
 * Writes a picture through libpng's simplified API, choosing between two layouts. The picture's
 * size is checked first, then its colours are gathered into a palette; if they fit, the indices
 * and palette are written, otherwise the original RGBA bytes are. Both routes share one png_image
 * and one error path.
 */
#include "PngWriter.h"

#include <png.h>

#include <unordered_map>

namespace {

// A picture of at most 256 colours as a palette and one index a pixel: a quarter of the bytes to
// compress. Icons and the game's screens mostly are such pictures. False when it has more.
bool ToPalette(const RgbaPicture& picture, std::vector<std::uint8_t>& palette,
               std::vector<std::uint8_t>& indices) {
    std::unordered_map<std::uint32_t, std::uint8_t> index;
    const std::size_t pixels = picture.rgba.size() / 4;
    indices.resize(pixels);
    for (std::size_t i = 0; i < pixels; ++i) {
        const std::uint8_t* p = &picture.rgba[i * 4];
        // Alpha is part of the key, so two pixels that differ only in alpha take separate palette
        // entries.
        const std::uint32_t colour = (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) |
                                     (std::uint32_t{p[2]} << 8) | p[3];
        auto found = index.find(colour);
        if (found == index.end()) {
            // Indices are one byte, 0 to 255, so a 257th colour ends the attempt. The palette and
            // indices are then left partly filled, and the caller must not use them.
            if (index.size() == 256) return false;
            // The size is read before the insertion, so the first colour gets 0 and the next 1,
            // matching the order in which the palette grows below.
            found = index.emplace(colour, static_cast<std::uint8_t>(index.size())).first;
            palette.insert(palette.end(), p, p + 4);
        }
        indices[i] = found->second;
    }
    return true;
}

}  // namespace

bool WritePng(const std::string& path, const RgbaPicture& picture, std::string* error) {
    const auto fail = [error](const std::string& why) {
        if (error) *error = why;
        return false;
    };
    if (picture.width <= 0 || picture.height <= 0 ||
        picture.rgba.size() != static_cast<std::size_t>(picture.width) * picture.height * 4) {
        return fail("the picture's size does not match its pixels");
    }
    png_image image{};
    // libpng rejects the structure unless its version is set, and it needs the other fields zeroed
    // beforehand.
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(picture.width);
    image.height = static_cast<png_uint_32>(picture.height);
    std::vector<std::uint8_t> palette, indices;
    bool written;
    if (ToPalette(picture, palette, indices)) {
        image.format = PNG_FORMAT_RGBA_COLORMAP;
        image.colormap_entries = static_cast<png_uint_32>(palette.size() / 4);
        // The row stride counts components: one index a pixel here, four in the RGBA branch.
        written = png_image_write_to_file(&image, path.c_str(), 0, indices.data(), picture.width,
                                          palette.data()) != 0;
    } else {
        image.format = PNG_FORMAT_RGBA;
        written = png_image_write_to_file(&image, path.c_str(), 0, picture.rgba.data(),
                                          picture.width * 4, nullptr) != 0;
    }
    const std::string message = image.message;
    png_image_free(&image);
    // The failure helper runs only when the write failed, so a successful call leaves the caller's
    // error string untouched.
    return written || fail(message);
}
