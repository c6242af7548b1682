// Where the Wayland tests find the game on the compositor's output: from the board's frame, also
// while a tetrimino that enters the board partly above it covers part of the frame's top edge, or
// the falling tetrimino's column covers a side of it.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "harness/GameScreen.h"
#include "harness/Scaled.h"

namespace e2e {
namespace {

// What the game draws over the frame.
enum class Over { Nothing, TopEdge, LeftSide };

struct OriginCase {
    const char* name;
    int scale;
    Over over;
};

void PrintTo(const OriginCase& c, std::ostream* os) {
    *os << c.name;
}

class WaylandOriginTest : public testing::TestWithParam<OriginCase> {};

// An output with the board's frame, 2 pixels thick at scale 1, drawn for a client area at
// `origin`, and what the game draws `over` it.
Capture OutputWithFrame(int n, screen::Point origin, Over over) {
    Capture c;
    c.width = (screen::kBoardLeft + screen::kBoardWidth + 200) * n + origin.x;
    c.height = (screen::kBoardTop + screen::kBoardHeight + 40) * n + origin.y;
    c.pixels.assign(static_cast<std::size_t>(c.width) * c.height, Rgb{120, 120, 120});
    const auto fill = [&](int left, int top, int width, int height, Rgb colour) {
        for (int y = top; y < top + height; ++y) {
            for (int x = left; x < left + width; ++x) {
                c.pixels[static_cast<std::size_t>(y) * c.width + x] = colour;
            }
        }
    };
    const int left = origin.x + screen::kBoardLeft * n;
    const int top = origin.y + screen::kBoardTop * n;
    const int width = screen::kBoardWidth * n;
    const int height = screen::kBoardHeight * n;
    const int thick = 2 * n;
    fill(left, top, width, thick, screen::kFrameColour);
    fill(left, top + height - thick, width, thick, screen::kFrameColour);
    fill(left, top, thick, height, screen::kFrameColour);
    fill(left + width - thick, top, thick, height, screen::kFrameColour);
    if (over == Over::TopEdge) {
        // A cell at the fifth column, its top half above the board: the top edge's runs of the
        // frame colour are each under half the board's width.
        fill(left + 4 * screen::kCellPitch * n, top - 12 * n, screen::kCellPitch * n,
             screen::kCellPitch * n, Rgb{230, 60, 60});
    }
    if (over == Over::LeftSide) {
        // The first column's shade, between the top and bottom edges and over the left one.
        fill(left, top + thick, screen::kCellPitch * n, height - 2 * thick - n, Rgb{255, 190, 114});
    }
    return c;
}

TEST_P(WaylandOriginTest, FoundFromTheFrame) {
    const OriginCase& c = GetParam();
    const screen::Point origin{37 * c.scale, 32 * c.scale};
    const auto found = FindGameOrigin(OutputWithFrame(c.scale, origin, c.over), c.scale);
    ASSERT_TRUE(found.has_value());
    EXPECT_EQ(found->x, origin.x);
    EXPECT_EQ(found->y, origin.y);
}

const OriginCase kOriginCases[] = {
    {"WholeFrameScale1", 1, Over::Nothing},       {"TopEdgeCoveredScale1", 1, Over::TopEdge},
    {"TopEdgeCoveredScale2", 2, Over::TopEdge},   {"LeftSideCoveredScale1", 1, Over::LeftSide},
    {"LeftSideCoveredScale2", 2, Over::LeftSide},
};

INSTANTIATE_TEST_SUITE_P(Wayland, WaylandOriginTest, testing::ValuesIn(kOriginCases),
                         [](const testing::TestParamInfo<OriginCase>& info) {
                             return std::string(info.param.name);
                         });

TEST(WaylandOriginTest, NothingBeforeTheGameShows) {
    Capture c = OutputWithFrame(1, {37, 32}, Over::Nothing);
    // The output with only the frame's left and top edges: no bottom edge, no game yet.
    const int bottom = 32 + screen::kBoardTop + screen::kBoardHeight - 2;
    for (int y = bottom; y < bottom + 2; ++y) {
        for (int x = 0; x < c.width; ++x) c.pixels[static_cast<std::size_t>(y) * c.width + x] = {};
    }
    EXPECT_FALSE(FindGameOrigin(c, 1).has_value());
}

}  // namespace
}  // namespace e2e
