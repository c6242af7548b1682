/*
 * Checks which rectangle CanvasCopy::Update reports for a new frame: the bounds of the changed
 * pixels, or the whole frame when there is no usable earlier one. Each result depends on the
 * updates before it, so their order matters. FramePixelAt confirms that the copied bytes match the
 * frame.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

#include "framework/Bitmap.h"
#include "framework/Colors.h"
#include "platforms/web/CanvasCopy.h"

namespace {

fw::Bitmap Filled(int width, int height, std::uint32_t pixel) {
    fw::Bitmap b(width, height);
    for (int y = 0; y < height; ++y) std::fill_n(b.Row(y), width, pixel);
    return b;
}

// The canvas's copy, read back as a frame's pixels.
std::uint32_t FramePixelAt(const fw::CanvasCopy& copy, int x, int y) {
    // Rows are packed without padding, four bytes a pixel: (9, 5) at width 10 starts at byte 236.
    const std::uint8_t* p = copy.Bytes() + (static_cast<std::size_t>(y) * copy.Width() + x) * 4;
    // The test frames have zero in their top byte, so the copy must supply the alpha itself.
    EXPECT_EQ(p[3], 255) << "opaque";
    return (std::uint32_t{p[0]} << 16) | (std::uint32_t{p[1]} << 8) | p[2];
}

TEST(CanvasCopyTest, PutsOnlyTheRectangleThatChanged) {
    struct Case {
        const char* what;
        std::vector<std::pair<int, int>> changed;
        fw::PixelRect expected;
    };
    // Both edges count: columns 2 to 15 and rows 1 to 9 give 14 x 9.
    const Case cases[] = {
        {"nothing", {}, {}},
        {"one pixel", {{7, 3}}, {7, 3, 1, 1}},
        {"two far apart", {{2, 9}, {15, 1}}, {2, 1, 14, 9}},
        {"the corners", {{0, 0}, {19, 11}}, {0, 0, 20, 12}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fw::CanvasCopy copy;
        fw::Bitmap frame = Filled(20, 12, 0x123456);
        EXPECT_EQ(copy.Update(frame), (fw::PixelRect{0, 0, 20, 12})) << "the first frame whole";
        for (const auto& [x, y] : c.changed) frame.Row(y)[x] = 0xABCDEF;
        EXPECT_EQ(copy.Update(frame), c.expected);
        for (const auto& [x, y] : c.changed) EXPECT_EQ(FramePixelAt(copy, x, y), 0xABCDEFu);
        // In the last two cases this pixel lies inside the reported rectangle.
        EXPECT_EQ(FramePixelAt(copy, 5, 5), 0x123456u) << "a pixel no case changes";
    }
}

TEST(CanvasCopyTest, PutsTheWholeFrameWhenTheCanvasHasLostItsPicture) {
    fw::CanvasCopy copy;
    const fw::Bitmap frame = Filled(8, 6, 0x00FF00);
    copy.Update(frame);
    // An identical frame reports nothing, so the full rectangle below comes from Forget alone.
    EXPECT_TRUE(copy.Update(frame).Empty());
    copy.Forget();
    EXPECT_EQ(copy.Update(frame), (fw::PixelRect{0, 0, 8, 6}));
    // A new size: the canvas was cleared, even where the colour is the same as before.
    const fw::Bitmap larger = Filled(10, 6, 0x00FF00);
    EXPECT_EQ(copy.Update(larger), (fw::PixelRect{0, 0, 10, 6}));
    EXPECT_EQ(FramePixelAt(copy, 9, 5), 0x00FF00u);
}

}  // namespace
