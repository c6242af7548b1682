#include "GameFixture.h"
#include "framework/Backend.h"

namespace {

fw::TColor FramePixel(const fw::Bitmap* frame, int x, int y) {
    return fw::ReadPixel(*frame, x, y);
}

class MaximiseTest : public GameTest {
  protected:
    void resize(int w, int h) {
        fw::InputEvent ev;
        ev.kind = fw::InputEvent::Kind::Resized;
        ev.width = w;
        ev.height = h;
        app->Handle(ev);
    }
    const fw::Bitmap* presented() {
        app->PresentIfDirty();
        return headless->LastFrame();
    }
};

// Maximising keeps every control where start-up put it; only the client area grows, and the
// form's own colour shows beyond the background image.
TEST_F(MaximiseTest, LaysNothingOutAgainAndShowsSkyBlueBeyondTheBackground) {
    resize(1272, 946);

    EXPECT_EQ(form->ClientWidth(), 1272);
    EXPECT_EQ(form->OuterWidth(), 1280);
    EXPECT_EQ(form->OuterHeight(), 980);
    const struct {
        const fw::TControl* control;
        int left, top, width, height;
    } kept[] = {
        {form->matrix, 30, 30, 256, 506},
        {form->app_bg, 0, 0, 474, 600},
        {form->current_level, 291, 55, 145, 89},
        {form->help, 291, 293, 145, 89},
    };
    for (const auto& k : kept) {
        EXPECT_EQ(k.control->Left(), k.left);
        EXPECT_EQ(k.control->Top(), k.top);
        EXPECT_EQ(k.control->Width(), k.width);
        EXPECT_EQ(k.control->Height(), k.height);
    }

    const fw::Bitmap* frame = presented();
    ASSERT_NE(frame, nullptr);
    ASSERT_EQ(frame->Width(), 1272);
    ASSERT_EQ(frame->Height(), 946);
    EXPECT_EQ(FramePixel(frame, 473, 10), bgPixel(473, 10));
    EXPECT_EQ(FramePixel(frame, 474, 10), fw::clSkyBlue);
    EXPECT_EQ(FramePixel(frame, 10, 599), bgPixel(10, 599));
    EXPECT_EQ(FramePixel(frame, 10, 600), fw::clSkyBlue);
    EXPECT_EQ(FramePixel(frame, 1271, 945), fw::clSkyBlue);
}

// A message shown while maximised is centred on the maximised outer size; one shown before
// stays where it was, and the window restored shows the designed client area again.
TEST_F(MaximiseTest, MessageShownWhileMaximisedIsCentredOnTheMaximisedOuterSize) {
    const fw::TPanel* box = form->message_box;
    const int promptLeft = box->Left();
    const int promptTop = box->Top();
    EXPECT_EQ(promptLeft, 474 / 2 - box->Width() / 2);

    resize(1272, 946);
    EXPECT_EQ(box->Left(), promptLeft);
    EXPECT_EQ(box->Top(), promptTop);

    press(fw::VK_F1);
    EXPECT_EQ(box->Left(), 1280 / 2 - box->Width() / 2);
    EXPECT_EQ(box->Top(), 980 / 2 - box->Height() / 2);
    const fw::Bitmap* frame = presented();
    EXPECT_EQ(FramePixel(frame, box->Left() + 2, box->Top() + 2), fw::RGB(197, 197, 197));

    resize(466, 566);
    frame = presented();
    EXPECT_EQ(frame->Width(), 466);
    EXPECT_EQ(frame->Height(), 566);
}

}  // namespace
