#include <gtest/gtest.h>

#include <cstdint>
#include <utility>
#include <vector>

#include "framework/Bitmap.h"

namespace {

// A picture whose every pixel is different, so that a copy from the wrong place shows.
fw::Bitmap Numbered(int w, int h) {
    fw::Bitmap b(w, h);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) b.Row(y)[x] = fw::PixelFromColor(fw::RGB(x + 1, y + 1, 7));
    }
    return b;
}

TEST(BitmapTest, CopiesOnlyWhereSourceAndClipMeet) {
    struct Case {
        const char* what;
        int x, y;            // where the source's corner goes
        int w, h;            // the part of the source copied
        fw::PixelRect clip;  // the target's clip rectangle
    };
    const Case cases[] = {
        {"inside", 2, 3, 4, 4, {0, 0, 10, 10}},
        {"hanging off the top left", -2, -1, 4, 4, {0, 0, 10, 10}},
        {"hanging off the bottom right", 8, 7, 4, 4, {0, 0, 10, 10}},
        {"cut by the clip on all sides", 1, 1, 4, 4, {2, 3, 2, 1}},
        {"asking for more than the source has", 0, 0, 30, 30, {0, 0, 10, 10}},
        {"clip elsewhere", 0, 0, 4, 4, {6, 6, 3, 3}},
    };
    const fw::Bitmap source = Numbered(4, 4);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fw::Bitmap target(10, 10);
        target.SetClip(c.clip);
        fw::CopyPixels(source, c.w, c.h, target, c.x, c.y);
        for (int y = 0; y < 10; ++y) {
            for (int x = 0; x < 10; ++x) {
                const int sx = x - c.x, sy = y - c.y;
                const bool inSource = sx >= 0 && sy >= 0 && sx < 4 && sy < 4;
                const fw::TColor expect = c.clip.Contains(x, y) && inSource
                                              ? fw::ReadPixel(source, sx, sy)
                                              : fw::TColor{0};
                ASSERT_EQ(fw::ReadPixel(target, x, y), expect) << x << "," << y;
            }
        }
    }
}

TEST(BitmapTest, ClipStaysOnThePictureAndFillsKeepToIt) {
    fw::Bitmap b(6, 4);
    b.SetClip({-3, 2, 20, 20});
    EXPECT_EQ(b.Clip(), (fw::PixelRect{0, 2, 6, 2}));
    fw::FillRect(b, -1, -1, 100, 100, fw::clWhite);
    EXPECT_EQ(fw::ReadPixel(b, 0, 1), 0u);
    EXPECT_EQ(fw::ReadPixel(b, 5, 3), fw::clWhite);
    EXPECT_EQ(fw::ReadPixel(b, 6, 3), 0u);  // outside the picture reads as 0
    b.ResetClip();
    EXPECT_EQ(b.Clip(), (fw::PixelRect{0, 0, 6, 4}));
}

}  // namespace

// A picture over memory the caller owns (a window's, lent for composing in place) draws into
// that memory; a copy of it owns its pixels, and a moved one keeps pointing at the caller's.
TEST(BitmapTest, APictureOverLentMemoryDrawsThereAndCopiesOwnTheirPixels) {
    std::vector<std::uint32_t> memory(4 * 3, 0xDEADBEEF);
    fw::Bitmap lent(memory.data(), 4, 3);
    fw::FillRect(lent, 1, 1, 2, 1, fw::RGB(1, 2, 3));
    EXPECT_EQ(memory[1 * 4 + 1], fw::PixelFromColor(fw::RGB(1, 2, 3)));
    EXPECT_EQ(memory[0], 0xDEADBEEFu);

    fw::Bitmap copy = lent;
    fw::FillRect(copy, 0, 0, 4, 3, fw::RGB(9, 9, 9));
    EXPECT_EQ(memory[0], 0xDEADBEEFu);
    EXPECT_EQ(fw::ReadPixel(copy, 0, 0), fw::RGB(9, 9, 9));
    fw::Bitmap assigned;
    assigned = lent;
    EXPECT_NE(assigned.Pixels(), memory.data());
    EXPECT_EQ(fw::ReadPixel(assigned, 1, 1), fw::RGB(1, 2, 3));

    fw::Bitmap moved = std::move(lent);
    EXPECT_EQ(moved.Pixels(), memory.data());
    fw::Bitmap owner = Numbered(3, 2);
    const std::uint32_t* buffer = owner.Pixels();
    fw::Bitmap movedOwner = std::move(owner);
    EXPECT_EQ(movedOwner.Pixels(), buffer);
    EXPECT_EQ(fw::ReadPixel(movedOwner, 2, 1), fw::RGB(3, 2, 7));
}
