/*
 * Draws rectangles through the canvas of an 8 x 6 image and compares the pixels with small
 * pictures written as text. `draw` sets pen and brush before it draws, and `picture` reads the
 * canvas back directly, without composing a frame. The last test composes one to see the form's
 * paint mark set by drawing.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "framework/Application.h"
#include "framework/TImage.h"
#include "platforms/headless/HeadlessBackend.h"

namespace {

constexpr fw::TColor kPaper = fw::RGB(255, 255, 255);
constexpr fw::TColor kPen = fw::RGB(200, 0, 0);
constexpr fw::TColor kFill = fw::RGB(0, 0, 200);

// A small picture to draw on, read back as one character per pixel:
// '.' untouched, 'P' pen, 'F' fill.
class CanvasTest : public ::testing::Test {
  protected:
    // Members are built in declaration order: the application takes the clock and the form takes
    // the application, so `clock`, `app` and `form` must stay in that order.
    CanvasTest() : app(std::make_unique<fw::HeadlessBackend>(), clock), form(app) {
        image = form.Own<fw::TImage>(&form);
        image->SetBounds(0, 0, 8, 6);
    }

    void draw(int width, int x1, int y1, int x2, int y2) {
        fw::TCanvas& c = image->Canvas();
        c.Pen.Color = kPen;
        c.Pen.Width = width;
        c.Brush.Color = kFill;
        c.Rectangle(x1, y1, x2, y2);
    }

    std::vector<std::string> picture() {
        std::vector<std::string> rows;
        for (int y = 0; y < 6; ++y) {
            std::string row;
            for (int x = 0; x < 8; ++x) {
                const fw::TColor p = image->Canvas().Pixel(x, y);
                // A colour that is none of the three shows as '?', so it cannot pass for paper.
                row += p == kPen ? 'P' : p == kFill ? 'F' : p == kPaper ? '.' : '?';
            }
            rows.push_back(row);
        }
        return rows;
    }

    fw::ManualClock clock;
    fw::Application app;
    fw::TForm form;
    fw::TImage* image;
};

TEST_F(CanvasTest, RightAndBottomAreExclusive) {
    draw(1, 1, 1, 5, 4);
    EXPECT_EQ(picture(), (std::vector<std::string>{
                             "........",
                             ".PPPP...",
                             ".PFFP...",
                             ".PPPP...",
                             "........",
                             "........",
                         }));
}

TEST_F(CanvasTest, WidePenIsCentredOnTheOutline) {
    // The outline lies on columns 2 and 5 and rows 2 and 4. One more pixel on either side gives
    // columns 1 to 6 and rows 1 to 5, which leaves no fill.
    draw(3, 2, 2, 6, 5);
    EXPECT_EQ(picture(), (std::vector<std::string>{
                             "........",
                             ".PPPPPP.",
                             ".PPPPPP.",
                             ".PPPPPP.",
                             ".PPPPPP.",
                             ".PPPPPP.",
                         }));
}

TEST_F(CanvasTest, ClipsAtNegativeCoordinatesAndBeyondTheEdges) {
    // Column 2 and row 1 are the visible edges here, with two fill pixels inside.
    draw(1, -3, -3, 3, 2);
    draw(3, 6, 4, 12, 12);
    EXPECT_EQ(picture(), (std::vector<std::string>{
                             "FFP.....",
                             "PPP.....",
                             "........",
                             ".....PPP",
                             ".....PPP",
                             ".....PPP",
                         }));
}

TEST_F(CanvasTest, PictureKeepsTheSizeOfItsFirstUse) {
    image->Canvas();
    image->SetBounds(0, 0, 20, 20);
    EXPECT_EQ(image->Canvas().Pixel(10, 10), 0u);  // outside the 8 x 6 picture
    // The far edges fall on 19, so the picture's last pixel is fill.
    draw(1, 0, 0, 20, 20);
    EXPECT_EQ(image->Canvas().Pixel(7, 5), kFill);
}

TEST_F(CanvasTest, DrawingMarksTheWindowForPainting) {
    form.ComposeFrame();
    EXPECT_FALSE(form.NeedsPaint());
    draw(1, 0, 0, 2, 2);
    EXPECT_TRUE(form.NeedsPaint());
}

}  // namespace
