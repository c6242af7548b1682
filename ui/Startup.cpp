/*
 * Brings the window to its state before a game. The geometry is chained: the board image gets
 * fixed bounds, the three side panel pairs are placed from the board and from each other, and the
 * window size is derived from the result, so the steps must keep their order. The palette colours
 * go into the shared game state before the closing calls to the form's other methods.
 */
#include "framework/Application.h"
#include "framework/Random.h"
#include "rules/GameState.h"
#include "ui/Palette.h"
#include "ui/Unit1.h"

namespace {

struct SidePanelStyle {
    const char* caption;
    int fontSize;
    fw::TFontStyles style;
    fw::TColor color;
};

constexpr int kPanelWidth = 145;
constexpr int kHeadHeight = 25;
constexpr int kValueHeight = 89;
constexpr int kGap = 5;

void StylePanel(fw::TPanel* p, const SidePanelStyle& s) {
    p->SetCaption(s.caption);
    p->SetBevelOuter(fw::bvNone);
    p->SetFontName("Verdana");
    p->SetFontSize(s.fontSize);
    p->SetFontStyle(s.style);
    p->SetColor(s.color);
}

// A heading panel and its value panel below it, placed at `top` in the column right of the board.
void LayOutPair(fw::TPanel* head, fw::TPanel* value, const fw::TImage* matrix, int top,
                const SidePanelStyle& headStyle, const SidePanelStyle& valueStyle) {
    head->SetTop(top);
    head->SetLeft(matrix->Left() + matrix->Width() + kGap);
    head->SetWidth(kPanelWidth);
    head->SetHeight(kHeadHeight);
    StylePanel(head, headStyle);
    // Reads the head's position back, so the head must be placed first; with top = 30 the value
    // panel starts at 30 + 25 = 55.
    value->SetTop(head->Top() + head->Height());
    value->SetLeft(head->Left());
    value->SetWidth(kPanelWidth);
    value->SetHeight(kValueHeight);
    StylePanel(value, valueStyle);
}

}  // namespace

// Start-up: lays out the window, resets the flow flags and shows the start prompt. Runs on
// the window's creation and again when it is first shown.
void TForm1::initApp(fw::TObject* /*Sender*/) {
    fw::Random().seed(App().GetClock().seed());
    SetKeyPreview(true);
    game.gameOn = 0;
    game.gamePaused = 0;
    SetDoubleBuffered(true);
    matrix->SetBounds(30, 30, 256, 506);

    game.matrixBgColor = kMatrixBgColor;
    game.matrixBorderColor = kMatrixBorderColor;
    game.guideColor = kGuideColor;
    game.guideBorderColor = kGuideBorderColor;

    const fw::TColor red = fw::RGB(230, 88, 44);
    const fw::TColor yellow = fw::RGB(246, 219, 38);
    const fw::TColor cyan = fw::RGB(43, 215, 213);
    LayOutPair(current_level_head, current_level, matrix, matrix->Top(),
               {"Level:", 15, fw::fsBold, red}, {"0", 20, 0, red});
    // A pair takes 25 + 89 = 114 pixels and the gap adds 5, so the three heads land at 30, 149 and
    // 268.
    LayOutPair(next_level_head, next_level, matrix,
               current_level->Top() + current_level->Height() + kGap,
               {"Left:", 15, fw::fsBold, yellow}, {"0", 20, 0, yellow});
    LayOutPair(help_head, help, matrix, next_level->Top() + next_level->Height() + kGap,
               {"Help:", 15, fw::fsBold, cyan}, {"F1", 20, 0, cyan});

    // The board's left margin is repeated on the right, giving 291 + 145 + 30 = 466; the height is
    // 2 * 30 + 506 = 566.
    SetClientWidth(current_level->Left() + current_level->Width() + matrix->Left());
    SetClientHeight(matrix->Top() * 2 + matrix->Height());
    SetOuterWidth(ClientWidth() + kFrameWidth);
    SetOuterHeight(ClientHeight() + kFrameHeight);

    // Uses the outer size, so it has to follow the two outer setters above.
    app_bg->SetBounds(0, 0, OuterWidth(), OuterHeight());

    message_box_message->SetVisible(false);
    message_box->SetVisible(false);
    sayPanels();
    appBg(1);
    beforeGame();
}
