#include "framework/Text.h"
#include "rules/GameState.h"
#include "ui/Palette.h"
#include "ui/Unit1.h"

namespace {
constexpr int kMessageMargin = 20;
constexpr int kHiddenPosition = -5000;
// The parts of the window's words (fw::TForm::SetSpokenText), as the page names them.
constexpr const char* kSpokenMessage = "message";
constexpr const char* kSpokenLevel = "level";
constexpr const char* kSpokenLeft = "left";
}  // namespace

// Shows one text in the grey box centred on the window, replacing any text shown before.
void TForm1::printMessage(const std::string& text, fw::TAlignment alignment, int fontSize) {
    message_box_message->SetCaption(text);
    message_box_message->SetFont(fw::TFont{"Verdana", fontSize, 0, Font().Color});
    message_box_message->SetColor(kMessageColor);
    message_box_message->SetAlignment(alignment);
    message_box_message->SetTransparent(true);
    message_box_message->SetTop(kMessageMargin);
    message_box_message->SetLeft(kMessageMargin);
    message_box_message->SetVisible(true);

    message_box->SetCaption("");
    message_box->SetBevelOuter(fw::bvNone);
    message_box->SetFont(fw::TFont{"Verdana", 17, 0, Font().Color});
    message_box->SetColor(kMessageColor);
    message_box->SetWidth(message_box_message->Width() + 2 * kMessageMargin);
    message_box->SetHeight(message_box_message->Height() + 2 * kMessageMargin);
    // Centred on the outer size of the window, measured from the client area's corner.
    message_box->SetTop(Form1->OuterHeight() / 2 - message_box->Height() / 2);
    message_box->SetLeft(Form1->OuterWidth() / 2 - message_box->Width() / 2);
    message_box->SetVisible(true);
    SetSpokenText(kSpokenMessage, text);

    appBg(0);
}

void TForm1::hideMessage() {
    message_box_message->SetTop(kHiddenPosition);
    message_box_message->SetLeft(kHiddenPosition);
    message_box_message->SetVisible(false);
    message_box->SetTop(kHiddenPosition);
    message_box->SetLeft(kHiddenPosition);
    message_box->SetVisible(false);
    SetSpokenText(kSpokenMessage, "");
    appBg(0);
    drawMatrix();
    drawTetrimino();
}

void TForm1::beforeGame() {
    printMessage("press Enter to start", fw::taCenter, 17);
}

// Reads totalLines and level, so they must still hold the finished game's values when this runs.
void TForm1::endGame() {
    const std::string text = "Game over!\r\nYou cleared " + fw::IntToStr(game.totalLines) +
                             " lines and reached level " + fw::IntToStr(game.level) + "." + "\r\n" +
                             "Press \"Enter\" to restart.";
    printMessage(text, fw::taCenter, 13);
}

// The side panels in words, each heading with its value as the window shows them ("Level: 2"):
// said when a value changes, at most once an event.
void TForm1::sayPanels() {
    SetSpokenText(kSpokenLevel, current_level_head->Caption() + " " + current_level->Caption());
    SetSpokenText(kSpokenLeft, next_level_head->Caption() + " " + next_level->Caption());
}
