/*
 * Reads single pixels of the board and background images to pin down where cells, the guide band
 * and the stripes are painted. Each test puts cells, colours or random values into the shared
 * state, calls one drawing method of the form and then looks at pixels on both sides of an edge.
 * No game is started, so the tests place their own tetrimino or rely on the state as SetUp leaves
 * it. Rectangles here exclude their right and bottom edges.
 */
#include "GameFixture.h"

namespace {

using PaintingTest = GameTest;

constexpr fw::TColor kCellColor = fw::RGB(12, 34, 56);

TEST_F(PaintingTest, LockedCellsLieOnTheirRectanglesAndShareOutlines) {
    struct Case {
        int x, y;
        int x1, y1, x2, y2;
    };
    // Cells lie 25 pixels apart and are 26 wide, which makes neighbours overlap by one. Cell (4,
    // 7) starts at 3 * 25 + 2 = 77 and 6 * 25 + 2 = 152 and ends before 103 and 178. Column 1 is
    // the exception: it starts at 3, not 2.
    const Case cases[] = {
        {1, 1, 3, 2, 28, 28},
        {10, 20, 227, 477, 253, 503},
        {4, 7, 77, 152, 103, 178},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "cell (" << c.x << ", " << c.y << ")");
        // Empties the cells of the case before; their colours may stay, since a cell holding 0 is
        // not drawn.
        for (auto& column : game.matrixCells) std::fill(std::begin(column), std::end(column), 0);
        lock(c.x, c.y, kCellColor);
        form->drawMatrix();
        // The middle of each side keeps the probes away from the corners, where two outlines meet.
        const int mx = (c.x1 + c.x2) / 2, my = (c.y1 + c.y2) / 2;
        EXPECT_EQ(boardPixel(c.x1, my), fw::clBlack);
        EXPECT_EQ(boardPixel(c.x2 - 1, my), fw::clBlack);
        EXPECT_EQ(boardPixel(mx, c.y1), fw::clBlack);
        EXPECT_EQ(boardPixel(mx, c.y2 - 1), fw::clBlack);
        EXPECT_EQ(boardPixel(c.x1 + 1, c.y1 + 1), kCellColor);
        EXPECT_EQ(boardPixel(c.x2 - 2, c.y2 - 2), kCellColor);
        // The first pixel past the rectangle must not be outline, which fixes the width as well as
        // the start.
        EXPECT_NE(boardPixel(c.x2, my), fw::clBlack);
        EXPECT_NE(boardPixel(mx, c.y2), fw::clBlack);
    }
    // Neighbours share one outline column: (2, 1) starts on the column where (1, 1) ends.
    lock(1, 1, kCellColor);
    lock(2, 1, kCellColor);
    form->drawMatrix();
    EXPECT_EQ(boardPixel(27, 15), fw::clBlack);
    EXPECT_EQ(boardPixel(26, 15), kCellColor);
    EXPECT_EQ(boardPixel(28, 15), kCellColor);
}

TEST_F(PaintingTest, GuideBandSpansTheTetriminoColumnsOverAllRows) {
    struct Case {
        std::initializer_list<Cell> cells;
        int x1, x2;  // band columns, right exclusive
    };
    // The band runs from the left edge of the leftmost cell to the right edge of the rightmost:
    // columns 4 to 7 give 77 up to 178, the latter being 6 * 25 + 28.
    const Case cases[] = {
        {{{4, 5}, {5, 5}, {6, 5}, {7, 5}}, 77, 178},
        {{{1, 2}, {1, 3}, {1, 4}, {1, 5}}, 3, 28},
        {{{10, 2}, {10, 3}, {10, 4}, {10, 5}}, 227, 253},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x1);
        place(c.cells);
        form->drawMatrix();
        for (int y : {2, 250, 502}) {
            EXPECT_EQ(boardPixel(c.x1, y), game.guideColor);
            EXPECT_EQ(boardPixel(c.x2 - 1, y), game.guideColor);
            // The band of column 1 begins at the left edge of the board, so there is no board
            // background before it to compare.
            if (c.x1 > 3) {
                EXPECT_EQ(boardPixel(c.x1 - 1, y), game.matrixBgColor);
            }
            EXPECT_EQ(boardPixel(c.x2, y), game.matrixBgColor);
        }
        // The band covers rows 2 to 502; these three probes look just above and below it.
        EXPECT_EQ(boardPixel(c.x1 + 5, 1), game.matrixBorderColor);
        EXPECT_EQ(boardPixel(c.x1 + 5, 503), game.matrixBgColor);
        EXPECT_EQ(boardPixel(c.x1 + 5, 504), game.matrixBorderColor);
    }
}

// All four cells are at (0, 0) here. The same spacing puts that cell at -25 + 2 = -23, so only its
// last three columns and rows fall inside the image.
TEST_F(PaintingTest, NoTetriminoPaintsTheClippedCornerSquareOverAGuideStrip) {
    form->drawTetrimino();
    // Band (-23, 2, 3, 503): image columns 0..2 in the guide colour from row 2 to row 502.
    EXPECT_EQ(boardPixel(0, 250), game.guideColor);
    EXPECT_EQ(boardPixel(2, 502), game.guideColor);
    EXPECT_EQ(boardPixel(3, 250), game.matrixBgColor);
    // Corner square (-23, -23, 3, 3): outline on column 2 and row 2, fill above and left of it.
    EXPECT_EQ(boardPixel(2, 0), fw::clBlack);
    // Row 2 is also the first row of the band, so black here shows that the square lies on top.
    EXPECT_EQ(boardPixel(0, 2), fw::clBlack);
    EXPECT_EQ(boardPixel(1, 1), game.ttmColor);
    EXPECT_EQ(boardPixel(3, 0), game.matrixBorderColor);
}

TEST_F(PaintingTest, FallingCellAboveTheBoardShowsOnlyItsBottomStrip) {
    game.ttmColor = kCellColor;
    place({{5, 0}, {5, 1}, {5, 2}, {6, 2}});
    form->drawTetrimino();
    // (5, 0) has the rectangle (102, -23, 128, 3).
    EXPECT_EQ(boardPixel(110, 0), kCellColor);
    // Rows 0 and 1 are fill and row 2 is the outline, the last row before the bottom edge at 3.
    EXPECT_EQ(boardPixel(110, 1), kCellColor);
    EXPECT_EQ(boardPixel(110, 2), fw::clBlack);
    EXPECT_EQ(boardPixel(102, 1), fw::clBlack);
}

TEST_F(PaintingTest, OnlyCellsHoldingExactlyOneAreDrawn) {
    // A cell is drawn for the value 1, not for just any value other than 0; its colour is set too,
    // so that only the value can keep it off the board.
    game.cellAt(3, 3) = 2;
    game.colorAt(3, 3) = kCellColor;
    game.cellAt(4, 3) = 1;
    game.colorAt(4, 3) = kCellColor;
    form->drawMatrix();
    EXPECT_EQ(boardPixel(2 * 25 + 12, 2 * 25 + 12), game.matrixBgColor);
    EXPECT_EQ(boardPixel(3 * 25 + 12, 2 * 25 + 12), kCellColor);
}

TEST_F(PaintingTest, BackgroundStripesDarkenOneStepEachFromTheBaseColour) {
    struct Case {
        int r, g, b;
    };
    for (const Case& base : {Case{0, 0, 0}, Case{254, 100, 0}, Case{30, 254, 7}}) {
        SCOPED_TRACE(testing::Message() << base.r << "," << base.g << "," << base.b);
        // Drawn by appBg(1) in the order red, green, blue.
        randoms = {base.r, base.g, base.b};
        form->appBg(1);
        EXPECT_EQ(game.bgRed, base.r);
        EXPECT_EQ(game.bgGreen, base.g);
        EXPECT_EQ(game.bgBlue, base.b);
        // Stripe i covers the six rows from (i - 1) * 6 to i * 6 - 1 and is i steps darker, so
        // even the first is not the base colour. From (254, 100, 0) the last stripe is (154, 0,
        // 0), as each part stops at 0. The probes take opposite corners of the stripe.
        for (int i = 1; i <= 100; ++i) {
            const fw::TColor want =
                fw::RGB(std::max(base.r - i, 0), std::max(base.g - i, 0), std::max(base.b - i, 0));
            ASSERT_EQ(bgPixel(0, (i - 1) * 6), want) << "stripe " << i;
            ASSERT_EQ(bgPixel(473, i * 6 - 1), want) << "stripe " << i;
        }
    }
    // Written out from the last base, (30, 254, 7), as a check that does not use the formula
    // above.
    EXPECT_EQ(bgPixel(0, 0), fw::RGB(29, 253, 6));
}

TEST_F(PaintingTest, RepaintWithTheStoredColourIsIdentical) {
    randoms = {200, 10, 90};
    form->appBg(1);
    std::vector<fw::TColor> first;
    // Steps of three rows sample each six-row stripe twice.
    for (int y = 0; y < 600; y += 3) first.push_back(bgPixel(100, y));
    // Called twice to show that the darkening does not build up. The queue is empty by now, so
    // newly drawn colours would be 0 and would not match.
    form->appBg(0);
    form->appBg(0);
    for (int y = 0, i = 0; y < 600; y += 3, ++i) ASSERT_EQ(bgPixel(100, y), first[i]);
}

}  // namespace
