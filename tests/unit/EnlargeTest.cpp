#include "framework/Enlarge.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// A 3 x 2 picture of six different pixels.
fw::Bitmap Sample() {
    fw::Bitmap b(3, 2);
    for (int y = 0; y < 2; ++y) {
        for (int x = 0; x < 3; ++x)
            b.Row(y)[x] = static_cast<std::uint32_t>(0x10 * (y * 3 + x) + 1);
    }
    return b;
}

TEST(EnlargeTest, EveryPixelBecomesASquareOfItsOwnValue) {
    const fw::Bitmap source = Sample();
    for (int n : {1, 2, 3}) {
        // Each target row is 5 pixels wider than needed: the gap between rows is never written.
        const int width = 3 * n;
        const int pitch = (width + 5) * 4;
        std::vector<std::uint32_t> target(static_cast<std::size_t>(width + 5) * 2 * n, 0xDEAD);
        fw::Enlarge(source, n, target.data(), width, 2 * n, pitch);
        for (int y = 0; y < 2 * n; ++y) {
            for (int x = 0; x < width + 5; ++x) {
                const std::uint32_t got = target[static_cast<std::size_t>(y) * (width + 5) + x];
                const std::uint32_t want = x < width ? source.Row(y / n)[x / n] : 0xDEAD;
                EXPECT_EQ(got, want) << "n " << n << " at (" << x << ", " << y << ")";
            }
        }
    }
}

TEST(EnlargeTest, WritesOnlyWhatTheTargetHolds) {
    const fw::Bitmap source = Sample();
    // A target smaller than the enlargement one way and larger the other.
    const int width = 5;
    const int height = 6;
    std::vector<std::uint32_t> target(static_cast<std::size_t>(width) * height, 0xDEAD);
    fw::Enlarge(source, 2, target.data(), width, height, width * 4);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const std::uint32_t want = y < 4 ? source.Row(y / 2)[x / 2] : 0xDEAD;
            EXPECT_EQ(target[static_cast<std::size_t>(y) * width + x], want)
                << "(" << x << ", " << y << ")";
        }
    }
}

}  // namespace
