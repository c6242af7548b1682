/*
 * Checks the form while no game runs: panel layout, zeroed game state, stopped timers, the message
 * box and the picture put together from them. Drawing is looked at in two ways: boardPixel samples
 * the board, while whole-window pixels come from headless->LastFrame(), which
 * app->PresentIfDirty() has to bring up to date first. Two sizes run through the numbers, the
 * client area of 466 x 566 and the outer window of 474 x 600, and messages are centred on the
 * outer one.
 */
#include "GameFixture.h"

using StartupTest = GameTest;

TEST_F(StartupTest, LaysOutTheWindowAndPanels) {
    EXPECT_EQ(form->Caption(), "Form1");
    EXPECT_EQ(form->ClientWidth(), 466);
    EXPECT_EQ(form->ClientHeight(), 566);
    // The frame adds 8 pixels to the width and 34 to the height; the resize test below counts on
    // the same amounts.
    EXPECT_EQ(form->OuterWidth(), 474);
    EXPECT_EQ(form->OuterHeight(), 600);
    struct Expect {
        fw::TPanel* panel;
        int left, top, width, height;
        const char* caption;
        int size;
        bool bold;
        fw::TColor color;
    };
    // Each head is 25 high with its 89 high body right beneath, and 5 pixels part the pairs: 30 +
    // 25 = 55, 55 + 89 + 5 = 149. The column starts 5 pixels right of the board, 30 + 256 + 5 =
    // 291.
    const Expect table[] = {
        {form->current_level_head, 291, 30, 145, 25, "Level:", 15, true, fw::RGB(230, 88, 44)},
        {form->current_level, 291, 55, 145, 89, "0", 20, false, fw::RGB(230, 88, 44)},
        {form->next_level_head, 291, 149, 145, 25, "Left:", 15, true, fw::RGB(246, 219, 38)},
        {form->next_level, 291, 174, 145, 89, "0", 20, false, fw::RGB(246, 219, 38)},
        {form->help_head, 291, 268, 145, 25, "Help:", 15, true, fw::RGB(43, 215, 213)},
        {form->help, 291, 293, 145, 89, "F1", 20, false, fw::RGB(43, 215, 213)},
    };
    for (const auto& e : table) {
        SCOPED_TRACE(e.caption);
        EXPECT_EQ(e.panel->Left(), e.left);
        EXPECT_EQ(e.panel->Top(), e.top);
        EXPECT_EQ(e.panel->Width(), e.width);
        EXPECT_EQ(e.panel->Height(), e.height);
        EXPECT_EQ(e.panel->Caption(), e.caption);
        EXPECT_EQ(e.panel->Font().Name, "Verdana");
        EXPECT_EQ(e.panel->Font().Size, e.size);
        // Style is a set of flags, so only the bold bit is tested.
        EXPECT_EQ((e.panel->Font().Style & fw::fsBold) != 0, e.bold);
        EXPECT_EQ(e.panel->Color(), e.color);
        EXPECT_EQ(e.panel->BevelOuter(), fw::bvNone);
    }
    EXPECT_EQ(form->matrix->Left(), 30);
    EXPECT_EQ(form->matrix->Top(), 30);
    EXPECT_EQ(form->matrix->Width(), 256);
    EXPECT_EQ(form->matrix->Height(), 506);
    EXPECT_EQ(form->app_bg->Width(), 474);
    EXPECT_EQ(form->app_bg->Height(), 600);
}

TEST_F(StartupTest, LeavesTheGameStateZeroButFlagsPaletteAndBackground) {
    EXPECT_EQ(game.gameOn, 0);
    EXPECT_EQ(game.gamePaused, 0);
    EXPECT_EQ(game.level, 0);
    EXPECT_EQ(game.levelGoal, 0);
    EXPECT_EQ(game.ttmType, 0);
    EXPECT_EQ(game.ttmTurn, 0);
    // Rows and columns count from 1, so (0, 0) is no board cell.
    for (const Cell& c : game.ttmPos) EXPECT_TRUE(c.x == 0 && c.y == 0);
    EXPECT_EQ(game.matrixBgColor, fw::RGB(255, 241, 184));
    EXPECT_EQ(game.matrixBorderColor, fw::RGB(230, 195, 55));
    EXPECT_EQ(game.guideColor, fw::RGB(255, 190, 114));
    EXPECT_EQ(game.guideBorderColor, fw::RGB(255, 190, 114));
    EXPECT_FALSE(form->ttm_fall->Enabled());
    EXPECT_FALSE(form->ttm_move->Enabled());
    EXPECT_FALSE(form->ttm_move_max->Enabled());
    // The intervals are already set although no timer runs.
    EXPECT_EQ(form->ttm_move_max->Interval(), 2000u);
    EXPECT_EQ(form->ttm_move->Interval(), 200u);
    EXPECT_EQ(form->ttm_fall->Interval(), 100u);
    EXPECT_TRUE(form->KeyPreview());
}

TEST_F(StartupTest, NoTickArrivesBeforeTheFirstEnterWhateverKeysArePressed) {
    const std::uint16_t keys[] = {fw::VK_ESCAPE, fw::VK_LEFT, fw::VK_SPACE, fw::VK_CONTROL,
                                  fw::VK_UP,     fw::VK_DOWN, fw::VK_RIGHT, 'A'};
    for (std::uint16_t key : keys) {
        press(key);
    }
    // Counted after the key presses, so that only the minute that follows matters; a running fall
    // timer at 100 ms would deliver 600 ticks in it.
    const auto before = app->GetStats().ticksDelivered;
    advance(60'000);
    EXPECT_EQ(app->GetStats().ticksDelivered, before);
    EXPECT_EQ(form->message_box_message->Caption(), "press Enter to start");
}

TEST_F(StartupTest, StartPromptBoxIsItsTextPlusMarginsCentredOnTheOuterSize) {
    const fw::TLabel* label = form->message_box_message;
    const fw::TPanel* box = form->message_box;
    EXPECT_TRUE(box->Visible());
    EXPECT_TRUE(label->Visible());
    EXPECT_EQ(label->Caption(), "press Enter to start");
    EXPECT_EQ(label->Alignment(), fw::taCenter);
    EXPECT_EQ(label->Font().Size, 17);
    EXPECT_EQ(label->Font().Name, "Verdana");
    // Measured rather than written as a number, since text width depends on the font at hand.
    EXPECT_EQ(label->Width(), fw::TextWidth(label->Font(), "press Enter to start"));
    EXPECT_EQ(label->Height(), fw::LineHeight(label->Font()));
    EXPECT_EQ(label->Left(), 20);
    EXPECT_EQ(label->Top(), 20);
    EXPECT_EQ(box->Width(), label->Width() + 40);
    EXPECT_EQ(box->Height(), label->Height() + 40);
    // Both halves are rounded down on their own: a box 201 wide stands at 237 - 100 = 137, where
    // (474 - 201) / 2 would give 136.
    EXPECT_EQ(box->Left(), 474 / 2 - box->Width() / 2);
    EXPECT_EQ(box->Top(), 600 / 2 - box->Height() / 2);
    EXPECT_EQ(box->Color(), fw::RGB(197, 197, 197));
}

TEST_F(StartupTest, AMessageReplacesTheOneShownAndHidingRepaintsAllTheSame) {
    form->printMessage("one\r\ntwo lines", fw::taLeftJustify, 13);
    // Remembered to show that the box shrinks again when a shorter message takes over.
    const int twoLineHeight = form->message_box->Height();
    form->printMessage("x", fw::taCenter, 13);
    EXPECT_EQ(form->message_box_message->Caption(), "x");
    EXPECT_LT(form->message_box->Height(), twoLineHeight);
    EXPECT_EQ(form->message_box->Width(),
              fw::TextWidth(form->message_box_message->Font(), "x") + 40);

    // Hiding does two things: it clears Visible and moves the box and its text far off the form.
    form->hideMessage();
    EXPECT_FALSE(form->message_box->Visible());
    EXPECT_EQ(form->message_box->Left(), -5000);
    EXPECT_EQ(form->message_box_message->Top(), -5000);

    // Hiding again with nothing shown still repaints board and tetrimino, so a scribble goes.
    form->matrix->Canvas().Brush.Color = fw::RGB(1, 1, 1);
    form->matrix->Canvas().Rectangle(100, 100, 120, 120);
    form->hideMessage();
    EXPECT_EQ(boardPixel(110, 110), game.matrixBgColor);
    EXPECT_EQ(boardPixel(100, 1), game.matrixBorderColor);
    // The four cells at (0, 0) are painted: the clipped corner square in black outline.
    EXPECT_EQ(boardPixel(2, 2), fw::clBlack);
}

TEST_F(StartupTest, GameOverMessageUsesThePluralForEveryCount) {
    for (int lines : {0, 1, 7}) {
        // endGame builds its text from these two fields, so they are set first; for a single line
        // it still says "1 lines".
        game.totalLines = lines;
        game.level = 1;
        form->endGame();
        EXPECT_EQ(form->message_box_message->Caption(),
                  "Game over!\r\nYou cleared " + std::to_string(lines) +
                      " lines and reached level 1.\r\nPress \"Enter\" to restart.");
        EXPECT_EQ(form->message_box_message->Alignment(), fw::taCenter);
        EXPECT_EQ(form->message_box_message->Font().Size, 13);
    }
}

TEST_F(StartupTest, TheWindowIsShownWithItsIconAndComposedFromThePictures) {
    EXPECT_TRUE(headless->IsOpen());
    EXPECT_TRUE(headless->HasIcon());
    EXPECT_EQ(headless->Caption(), "Form1");
    EXPECT_EQ(headless->ClientWidth(), 466);
    EXPECT_EQ(headless->ClientHeight(), 566);
    ASSERT_TRUE(app->PresentIfDirty());
    EXPECT_FALSE(app->PresentIfDirty());  // nothing changed since
    ASSERT_NE(headless->LastFrame(), nullptr);
    const fw::Bitmap& frame = *headless->LastFrame();
    // Background stripe at the bottom left, board frame, board fill, a side panel, the grey box.
    EXPECT_EQ(fw::ReadPixel(frame, 5, 560), bgPixel(5, 560));
    // The board control starts at (30, 30), so this is a pixel of its top edge, and (100, 60) is
    // its own pixel (70, 30).
    EXPECT_EQ(fw::ReadPixel(frame, 130, 30), game.matrixBorderColor);
    EXPECT_EQ(fw::ReadPixel(frame, 100, 60), game.matrixBgColor);
    EXPECT_EQ(fw::ReadPixel(frame, 300, 35), fw::RGB(230, 88, 44));
    const fw::TPanel* box = form->message_box;
    // 5 pixels in is still within the 20 pixel margin around the text.
    EXPECT_EQ(fw::ReadPixel(frame, box->Left() + 5, box->Top() + 5), fw::RGB(197, 197, 197));
}

// Maximising the window lays nothing out again: the form takes the larger client size, the
// form colour shows beyond the pictures, and a message shown then is centred on the larger
// outer size. Restoring gives the first picture back.
TEST_F(StartupTest, AResizedWindowKeepsTheLayoutAndCentresMessagesOnItsNewSize) {
    ASSERT_TRUE(app->PresentIfDirty());
    // A copy, to outlast the frames presented further down.
    const fw::Bitmap before = *headless->LastFrame();
    const fw::TPanel* box = form->message_box;
    const fw::PixelRect promptBefore{box->Left(), box->Top(), box->Width(), box->Height()};

    fw::InputEvent maximised{fw::InputEvent::Kind::Resized, 0, 0};
    maximised.width = 800;
    maximised.height = 700;
    headless->Push(maximised);
    // The resize is queued ahead of Quit, so it has been handled by the time Run returns.
    headless->Push(fw::InputEvent{fw::InputEvent::Kind::Quit, 0, 0});
    app->Run();
    EXPECT_EQ(form->ClientWidth(), 800);
    EXPECT_EQ(form->ClientHeight(), 700);
    EXPECT_EQ(headless->ClientWidth(), 466);  // the window was not asked to change
    struct Place {
        const fw::TControl* control;
        int left, top, width, height;
    };
    const Place places[] = {
        {form->matrix, 30, 30, 256, 506},
        {form->app_bg, 0, 0, 474, 600},
        {form->current_level, 291, 55, 145, 89},
        {form->help, 291, 293, 145, 89},
    };
    for (const Place& p : places) {
        EXPECT_EQ(p.control->Left(), p.left);
        EXPECT_EQ(p.control->Top(), p.top);
        EXPECT_EQ(p.control->Width(), p.width);
        EXPECT_EQ(p.control->Height(), p.height);
    }
    ASSERT_TRUE(app->PresentIfDirty());
    const fw::Bitmap& frame = *headless->LastFrame();
    ASSERT_EQ(frame.Width(), 800);
    ASSERT_EQ(frame.Height(), 700);
    // The far corner, and then the first column right of the 474 wide background picture.
    EXPECT_EQ(fw::ReadPixel(frame, 799, 699), fw::clSkyBlue);
    EXPECT_EQ(fw::ReadPixel(frame, 474, 10), fw::clSkyBlue);
    EXPECT_EQ(fw::ReadPixel(frame, 100, 60), game.matrixBgColor);

    press(fw::VK_F1);  // the help, a message shown while maximised
    // The frame amounts are added to the new client size: 800 + 8 = 808 and 700 + 34 = 734.
    EXPECT_EQ(box->Left(), 808 / 2 - box->Width() / 2);
    EXPECT_EQ(box->Top(), 734 / 2 - box->Height() / 2);
    press(fw::VK_F1);  // and the start prompt again, centred on the maximised size
    // The prompt now stands elsewhere than in the first picture, so both places are left out of
    // the comparison below.
    const fw::PixelRect promptNow{box->Left(), box->Top(), box->Width(), box->Height()};

    // Called directly, with the original client size, instead of through a queued event.
    form->WindowResized(466, 566);
    ASSERT_TRUE(app->PresentIfDirty());
    const fw::Bitmap& restored = *headless->LastFrame();
    ASSERT_EQ(restored.Width(), 466);
    // Samples every fifth pixel both ways, 94 x 114 points.
    for (int y = 0; y < 566; y += 5) {
        for (int x = 0; x < 466; x += 5) {
            if (promptBefore.Contains(x, y) || promptNow.Contains(x, y)) continue;
            ASSERT_EQ(fw::ReadPixel(restored, x, y), fw::ReadPixel(before, x, y)) << x << "," << y;
        }
    }
}
