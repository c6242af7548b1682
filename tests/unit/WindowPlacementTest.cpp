/*
 * Checks two pure placement functions against tables of inputs and expected results, with no
 * window or display involved. The first table moves one fixed rectangle into differing work areas;
 * the second turns a DPI value into an integer scale. Each row is checked with EXPECT_EQ, so a
 * failing row is reported and the rest still run.
 */
#include "framework/WindowPlacement.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using fw::PixelRect;

struct FitCase {
    const char* what;
    // Rectangles are x, y, width, height, so the far edge is a sum: {400, 0, 1520, 1080} ends at x
    // = 1920.
    PixelRect workArea;
    PixelRect expected;
};

// The designed window: outer 474x600 at (360, 275).
constexpr PixelRect kDesigned{360, 275, 474, 600};

// Only the position may change; the size stays 474x600 even when the area is smaller. With 740
// usable rows the bottom edge 875 overshoots, so y becomes 740 - 600 = 140. When both edges cannot
// fit, the top left wins: an area from 24 to 600 would give y = 0, which is raised to 24.
TEST(WindowPlacementTest, FitsTheDesignedWindowIntoTheUsableArea) {
    const FitCase cases[] = {
        {"fits on a large screen: stays", {0, 0, 1920, 1080}, {360, 275, 474, 600}},
        {"fits exactly at the bottom edge", {0, 0, 1024, 875}, {360, 275, 474, 600}},
        {"1366x768 less a panel: moves up only", {0, 0, 1366, 740}, {360, 140, 474, 600}},
        {"panel at the top: moves up to below it", {0, 32, 1366, 736}, {360, 168, 474, 600}},
        {"narrow screen: moves left only", {0, 0, 800, 1080}, {326, 275, 474, 600}},
        {"left dock pushes it right", {400, 0, 1520, 1080}, {400, 275, 474, 600}},
        {"too short: top of the area", {0, 24, 1024, 576}, {360, 24, 474, 600}},
        {"too small both ways: top-left", {10, 20, 400, 500}, {10, 20, 474, 600}},
        {"second monitor left of the first", {-1280, 0, 1280, 1024}, {-474, 275, 474, 600}},
        {"unknown area: unchanged", {0, 0, 0, 0}, {360, 275, 474, 600}},
    };
    for (const FitCase& c : cases) {
        EXPECT_EQ(fw::FitToWorkArea(kDesigned, c.workArea), c.expected) << c.what;
    }
}

// The quotient is rounded down, so 191.9 still gives 1 and 192 gives 2. Past 16 the result falls
// back to 1 instead of stopping at 16: 1632 / 96 = 17 yields 1, as do zero, negative and
// non-finite values.
TEST(WindowPlacementTest, ScaleIsWholeMultiplesOf96Dpi) {
    const struct {
        double dpi;
        int scale;
    } cases[] = {
        {0, 1},
        {-96, 1},
        {96, 1},
        {120, 1},
        {144, 1},
        {191.9, 1},
        {192, 2},
        {240, 2},
        {287.99, 2},
        {288, 3},
        {384, 4},
        {1536, 16},
        {1632, 1},
        {1e9, 1},
        {std::numeric_limits<double>::quiet_NaN(), 1},
        {std::numeric_limits<double>::infinity(), 1},
    };
    for (const auto& c : cases) EXPECT_EQ(fw::ScaleFromDpi(c.dpi), c.scale) << c.dpi;
}

}  // namespace
