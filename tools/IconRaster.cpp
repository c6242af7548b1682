/*
 * Turns the icon into RGBA bytes by unpacking its scaled bitmap pixel by pixel, and feeds three
 * such renderings to the icon file encoder.
 */
#include "IconRaster.h"

#include "IcoWriter.h"
#include "ui/Icon.h"

#include <cstdint>

RgbaPicture IconToRgba(const fw::TIcon& icon, int scale) {
    const fw::Bitmap bitmap = icon.ToBitmap(scale);
    RgbaPicture picture;
    picture.width = bitmap.Width();
    picture.height = bitmap.Height();
    picture.rgba.reserve(static_cast<std::size_t>(picture.width) * picture.height * 4);
    for (int y = 0; y < bitmap.Height(); ++y) {
        for (int x = 0; x < bitmap.Width(); ++x) {
            // A bitmap pixel is one packed value with alpha in the top byte, then red, green and
            // blue. Shifting by 16, 8, 0 and 24 gives RGBA order whatever the machine's byte
            // order.
            const std::uint32_t p = bitmap.Row(y)[x];
            const auto byte = [p](int shift) { return static_cast<std::uint8_t>(p >> shift); };
            picture.rgba.insert(picture.rgba.end(), {byte(16), byte(8), byte(0), byte(24)});
        }
    }
    return picture;
}

std::vector<std::uint8_t> BlockfallIco() {
    const fw::TIcon& icon = BlockfallIcon();
    std::vector<RgbaPicture> pictures;
    for (const int scale : {1, 2, 4}) pictures.push_back(IconToRgba(icon, scale));
    return EncodeIco(pictures);
}
