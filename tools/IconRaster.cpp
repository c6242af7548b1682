/*
 * Turns the program's icon into RGBA byte pictures for the PNG and ICO writers. IconToRgba unpacks
 * the pixels and the other two functions build on it: one pastes its result onto a filled square,
 * the other collects three scales and passes them to EncodeIco. Nothing is kept between calls.
 */
#include "IconRaster.h"

#include "IcoWriter.h"
#include "ui/Icon.h"

#include <algorithm>
#include <cstdint>

RgbaPicture IconToRgba(const fw::TIcon& icon, int scale) {
    const fw::Bitmap bitmap = icon.ToBitmap(scale);
    RgbaPicture picture;
    picture.width = bitmap.Width();
    picture.height = bitmap.Height();
    picture.rgba.reserve(static_cast<std::size_t>(picture.width) * picture.height * 4);
    for (int y = 0; y < bitmap.Height(); ++y) {
        for (int x = 0; x < bitmap.Width(); ++x) {
            const std::uint32_t p = bitmap.Row(y)[x];
            // A pixel is one 32-bit value with alpha in the top byte, then red, green and blue;
            // the shifts 16, 8, 0, 24 put the bytes in RGBA order.
            const auto byte = [p](int shift) { return static_cast<std::uint8_t>(p >> shift); };
            picture.rgba.insert(picture.rgba.end(), {byte(16), byte(8), byte(0), byte(24)});
        }
    }
    return picture;
}

RgbaPicture MaskableIconToRgba(const fw::TIcon& icon, int size, fw::TColor background) {
    // The picture's square fits the circle when its diagonal does: side * sqrt(2) <= 0.8 * size,
    // that is side * side * 2 * 25 <= size * size * 16, in whole numbers.
    int scale = 1;
    const auto fits = [&](int s) {
        const long long side = static_cast<long long>(icon.Width) * s;
        // For a 32-pixel icon and size 192 the limit is 589824: scale 3 gives 96 * 96 * 50 =
        // 460800 and fits, scale 4 gives 819200 and does not. Only the width is measured, so the
        // icon must be square.
        return side * side * 50 <= static_cast<long long>(size) * size * 16;
    };
    while (fits(scale + 1)) ++scale;
    const RgbaPicture picture = IconToRgba(icon, scale);
    RgbaPicture out;
    out.width = out.height = size;
    const std::uint8_t fill[4] = {static_cast<std::uint8_t>(fw::GetRValue(background)),
                                  static_cast<std::uint8_t>(fw::GetGValue(background)),
                                  static_cast<std::uint8_t>(fw::GetBValue(background)), 255};
    out.rgba.resize(static_cast<std::size_t>(size) * size * 4);
    for (std::size_t i = 0; i < out.rgba.size(); i += 4) std::copy(fill, fill + 4, &out.rgba[i]);
    const int left = (size - picture.width) / 2;
    const int top = (size - picture.height) / 2;
    for (int y = 0; y < picture.height; ++y) {
        for (int x = 0; x < picture.width; ++x) {
            const std::uint8_t* p =
                &picture.rgba[(static_cast<std::size_t>(y) * picture.width + x) * 4];
            // Copying a transparent pixel would replace the opaque background with a hole.
            if (p[3] == 0) continue;
            std::copy(p, p + 4,
                      &out.rgba[(static_cast<std::size_t>(top + y) * size + left + x) * 4]);
        }
    }
    return out;
}

std::vector<std::uint8_t> BlockfallIco() {
    const fw::TIcon& icon = BlockfallIcon();
    std::vector<RgbaPicture> pictures;
    for (const int scale : {1, 2, 4}) pictures.push_back(IconToRgba(icon, scale));
    return EncodeIco(pictures);
}
