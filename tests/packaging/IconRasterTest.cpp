// Rendering the icon for the icon theme: colours and transparency come through, and the larger
// sizes repeat each pixel with no smoothing.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "IcoWriter.h"
#include "IconRaster.h"
#include "Support.h"
#include "framework/Colors.h"
#include "framework/TIcon.h"
#include "ui/Icon.h"

namespace packaging {
namespace {

std::array<int, 4> PixelAt(const RgbaPicture& picture, int x, int y) {
    const auto at = (static_cast<std::size_t>(y) * picture.width + x) * 4;
    return {picture.rgba[at], picture.rgba[at + 1], picture.rgba[at + 2], picture.rgba[at + 3]};
}

TEST(IconRasterTest, KeepsColoursAndTransparencyAtScale) {
    // Channel values all differ, so that swapped channels show.
    fw::TIcon icon{2,
                   2,
                   "rgb",
                   {fw::RGB(200, 10, 20), fw::RGB(30, 220, 40), fw::RGB(50, 60, 230)},
                   {"r.", "gb"}};
    const RgbaPicture picture = IconToRgba(icon, 3);
    ASSERT_EQ(picture.width, 6);
    ASSERT_EQ(picture.height, 6);
    ASSERT_EQ(picture.rgba.size(), 6u * 6u * 4u);
    struct Case {
        int x, y;
        std::array<int, 4> rgba;
    };
    const Case cases[] = {
        {0, 0, {200, 10, 20, 255}}, {2, 2, {200, 10, 20, 255}},  // the whole 3 x 3 block
        {3, 0, {0, 0, 0, 0}},       {5, 2, {0, 0, 0, 0}},        // '.' is transparent
        {0, 3, {30, 220, 40, 255}}, {2, 5, {30, 220, 40, 255}},  //
        {3, 3, {50, 60, 230, 255}}, {5, 5, {50, 60, 230, 255}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
        EXPECT_EQ(PixelAt(picture, c.x, c.y), c.rgba);
    }
}

TEST(IconRasterTest, LargerRenderingRepeatsEachPixelOfTheProgramIcon) {
    const fw::TIcon& icon = BlockfallIcon();
    const RgbaPicture small = IconToRgba(icon, 1);
    const RgbaPicture large = IconToRgba(icon, 8);
    ASSERT_EQ(small.width, icon.Width);
    ASSERT_EQ(large.width, icon.Width * 8);
    ASSERT_EQ(large.height, icon.Height * 8);
    for (int y = 0; y < large.height; ++y) {
        for (int x = 0; x < large.width; ++x) {
            ASSERT_EQ(PixelAt(large, x, y), PixelAt(small, x / 8, y / 8)) << x << "," << y;
        }
    }
}

// A mask may cut away everything outside the circle of 80 % of the icon's size: the picture
// must lie inside it, whole and unsmoothed, on an opaque background that reaches every edge.
TEST(IconRasterTest, TheMaskableIconKeepsThePictureInsideTheSafeZone) {
    const fw::TIcon& icon = BlockfallIcon();
    const int size = 512;
    const fw::TColor sky = fw::clSkyBlue;
    const std::array<int, 4> background = {fw::GetRValue(sky), fw::GetGValue(sky),
                                           fw::GetBValue(sky), 255};
    const RgbaPicture maskable = MaskableIconToRgba(icon, size, sky);
    ASSERT_EQ(maskable.width, size);
    ASSERT_EQ(maskable.height, size);
    const RgbaPicture small = IconToRgba(icon, 1);
    // The largest whole scale whose square fits the circle: 9 x 32 = 288 <= 409.6 / sqrt(2).
    const int scale = 9;
    const int left = (size - icon.Width * scale) / 2;
    int pictured = 0;
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const std::array<int, 4> got = PixelAt(maskable, x, y);
            ASSERT_EQ(got[3], 255) << "transparent at " << x << "," << y;
            const int ix = (x - left) / scale, iy = (y - left) / scale;
            const bool inPicture = x >= left && y >= left && ix < icon.Width && iy < icon.Height;
            std::array<int, 4> want = background;
            if (inPicture && PixelAt(small, ix, iy)[3] != 0) want = PixelAt(small, ix, iy);
            ASSERT_EQ(got, want) << x << "," << y;
            if (got != background) {
                ++pictured;
                const double dx = x + 0.5 - size / 2.0, dy = y + 0.5 - size / 2.0;
                ASSERT_LE(dx * dx + dy * dy, 0.4 * size * 0.4 * size)
                    << "outside the safe zone at " << x << "," << y;
            }
        }
    }
    EXPECT_GT(pictured, size * size / 8) << "the picture is too small to be seen";
}

// The Windows build cannot run a program of its own to render the icon, so the .ico is checked
// in: it must be what the icon picture renders now.
TEST(WindowsIconTest, TheCheckedInIconFileIsWhatTheIconPictureRenders) {
    std::ifstream in(BLOCKFALL_SOURCE_DIR "/data/blockfall.ico", std::ios::binary);
    ASSERT_TRUE(in) << "data/blockfall.ico is missing";
    const std::vector<std::uint8_t> checkedIn{std::istreambuf_iterator<char>(in),
                                              std::istreambuf_iterator<char>()};
    EXPECT_TRUE(checkedIn == BlockfallIco())
        << "data/blockfall.ico is out of date: `make icons` renders it again";
}

// Read back as Windows reads it: the directory, then each image's rows bottom-up in blue,
// green, red, alpha order, and the mask set exactly where the picture is transparent.
TEST(WindowsIconTest, EveryImageOfTheIconFileShowsThePicture) {
    const fw::TIcon& icon = BlockfallIcon();
    const std::vector<std::uint8_t> ico = BlockfallIco();
    const auto u16 = [&](std::size_t at) { return ico[at] | ico[at + 1] << 8; };
    const auto u32 = [&](std::size_t at) {
        return static_cast<std::size_t>(u16(at)) | static_cast<std::size_t>(u16(at + 2)) << 16;
    };
    ASSERT_EQ(u16(0), 0);
    ASSERT_EQ(u16(2), 1);
    ASSERT_EQ(u16(4), 3);
    for (int i = 0; i < 3; ++i) {
        const int scale = 1 << i;
        const int size = icon.Width * scale;
        SCOPED_TRACE(size);
        const std::size_t entry = 6 + 16 * static_cast<std::size_t>(i);
        ASSERT_EQ(ico[entry], size);
        ASSERT_EQ(ico[entry + 1], size);
        const std::size_t image = u32(entry + 12);
        ASSERT_EQ(u32(image + 4), static_cast<std::size_t>(size));
        ASSERT_EQ(u32(image + 8), static_cast<std::size_t>(size) * 2);
        ASSERT_EQ(u16(image + 14), 32);
        const std::size_t colours = image + 40;
        const std::size_t mask = colours + static_cast<std::size_t>(size) * size * 4;
        const std::size_t maskStride = (static_cast<std::size_t>(size) + 31) / 32 * 4;
        const RgbaPicture expected = IconToRgba(icon, scale);
        for (int y = 0; y < size; ++y) {
            for (int x = 0; x < size; ++x) {
                const std::size_t row = static_cast<std::size_t>(size - 1 - y);
                const std::size_t at = colours + (row * size + x) * 4;
                const std::array<int, 4> got{ico[at + 2], ico[at + 1], ico[at], ico[at + 3]};
                ASSERT_EQ(got, PixelAt(expected, x, y)) << x << "," << y;
                const bool masked = (ico[mask + row * maskStride + x / 8] >> (7 - x % 8)) & 1;
                ASSERT_EQ(masked, got[3] == 0) << x << "," << y;
            }
        }
    }
}

// make_icons names each file by its size, so a size that is no whole multiple of the icon would
// be a blurred or mislabelled picture: it is refused, and no file is written for it.
TEST(MakeIconsTest, RefusesSizesThatAreNoWholeMultipleOfTheIcon) {
    for (const std::string size : {"48", "0", "-32", "abc", "64px", ""}) {
        SCOPED_TRACE("size '" + size + "'");
        const TempDir dir;
        const auto result = RunCommand(Quoted(BLOCKFALL_MAKE_ICONS) + " " +
                                       Quoted(dir.Path().string()) + " 32 " + Quoted(size));
        EXPECT_EQ(result.exitCode, 2) << result.output;
        EXPECT_NE(result.output.find("multiple"), std::string::npos) << result.output;
        EXPECT_FALSE(fs::exists(dir.Path() / (size + "x" + size))) << result.output;
    }
}

}  // namespace
}  // namespace packaging
