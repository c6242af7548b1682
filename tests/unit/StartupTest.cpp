#include "GameFixture.h"

using StartupTest = GameTest;

TEST_F(StartupTest, LaysOutTheWindowAndPanels) {
    EXPECT_EQ(form->Caption(), "Form1");
    EXPECT_EQ(form->ClientWidth(), 466);
    EXPECT_EQ(form->ClientHeight(), 566);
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
