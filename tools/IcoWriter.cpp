#include "IcoWriter.h"

#include <cstddef>

namespace {

void PutU16(std::vector<std::uint8_t>& out, std::uint32_t v) {
    out.push_back(static_cast<std::uint8_t>(v));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
}

void PutU32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    PutU16(out, v & 0xFFFF);
    PutU16(out, v >> 16);
}

// One image as an icon stores it: a bitmap header whose height counts the colour rows and the
// mask rows together, the colour rows bottom-up in blue, green, red, alpha order, then the
// one-bit mask rows (padded to 32 bits), set where the picture is transparent.
std::vector<std::uint8_t> IconImage(const RgbaPicture& p) {
    std::vector<std::uint8_t> out;
    const auto w = static_cast<std::uint32_t>(p.width);
    const auto h = static_cast<std::uint32_t>(p.height);
    const std::uint32_t maskStride = (w + 31) / 32 * 4;
    PutU32(out, 40);     // header size
    PutU32(out, w);      // width
    PutU32(out, h * 2);  // height of colour and mask together
    PutU16(out, 1);      // planes
    PutU16(out, 32);     // bits per pixel
    PutU32(out, 0);      // uncompressed
    PutU32(out, w * h * 4 + maskStride * h);
    PutU32(out, 0);
    PutU32(out, 0);
    PutU32(out, 0);
    PutU32(out, 0);
    for (int y = p.height - 1; y >= 0; --y) {
        for (int x = 0; x < p.width; ++x) {
            const std::uint8_t* px = &p.rgba[(static_cast<std::size_t>(y) * w + x) * 4];
            out.insert(out.end(), {px[2], px[1], px[0], px[3]});
        }
    }
    for (int y = p.height - 1; y >= 0; --y) {
        std::vector<std::uint8_t> row(maskStride, 0);
        for (int x = 0; x < p.width; ++x) {
            if (p.rgba[(static_cast<std::size_t>(y) * w + x) * 4 + 3] == 0) {
                row[x / 8] |= static_cast<std::uint8_t>(0x80 >> (x % 8));
            }
        }
        out.insert(out.end(), row.begin(), row.end());
    }
    return out;
}

}  // namespace

std::vector<std::uint8_t> EncodeIco(const std::vector<RgbaPicture>& pictures) {
    std::vector<std::uint8_t> out;
    PutU16(out, 0);  // reserved
    PutU16(out, 1);  // an icon, not a cursor
    PutU16(out, static_cast<std::uint32_t>(pictures.size()));
    std::vector<std::vector<std::uint8_t>> images;
    for (const RgbaPicture& p : pictures) images.push_back(IconImage(p));
    auto offset = static_cast<std::uint32_t>(6 + 16 * pictures.size());
    for (std::size_t i = 0; i < pictures.size(); ++i) {
        // A width or height of 256 is written as 0.
        out.push_back(static_cast<std::uint8_t>(pictures[i].width & 0xFF));
        out.push_back(static_cast<std::uint8_t>(pictures[i].height & 0xFF));
        out.push_back(0);  // colours in a palette: none
        out.push_back(0);  // reserved
        PutU16(out, 1);    // planes
        PutU16(out, 32);   // bits per pixel
        PutU32(out, static_cast<std::uint32_t>(images[i].size()));
        PutU32(out, offset);
        offset += static_cast<std::uint32_t>(images[i].size());
    }
    for (const auto& image : images) out.insert(out.end(), image.begin(), image.end());
    return out;
}
