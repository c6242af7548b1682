/*
 * Builds the window's components and connects its events to the form's methods. The visual
 * components come first, then three timers that start disabled, then the window, key and pad
 * handlers. The lambdas do nothing but forward their arguments, and they capture the form by
 * pointer, so it must stay alive at the same address while events can still arrive.
 */
#include "ui/Unit1.h"

#include "framework/Application.h"
#include "ui/Icon.h"

// The constructor does not assign this, so the code that creates the window has to.
TForm1* Form1 = nullptr;

// The form definition: the components with their initial values and bound handlers. Start-up
// (initApp) lays out and styles everything again before the window is first shown.
TForm1::TForm1(fw::Application& app) : fw::TForm(app) {
    SetCaption("Form1");
    SetBorderStyle(fw::bsSingle);
    SetColor(fw::clSkyBlue);
    SetFont(fw::TFont{"MS Sans Serif", 8, 0, fw::clWindowText});
    SetLeft(360);
    SetTop(275);
    SetClientWidth(562);
    SetClientHeight(580);
    SetKeyPreview(true);
    SetIcon(BlockfallIcon());

    app_bg = Own<fw::TImage>(this);
    matrix = Own<fw::TImage>(this);
    current_level_head = Own<fw::TPanel>(this);
    current_level = Own<fw::TPanel>(this);
    next_level_head = Own<fw::TPanel>(this);
    next_level = Own<fw::TPanel>(this);
    help_head = Own<fw::TPanel>(this);
    help = Own<fw::TPanel>(this);
    message_box = Own<fw::TPanel>(this);
    // Created under the message panel instead of the form, so message_box must already exist here.
    message_box_message = Own<fw::TLabel>(message_box);

    ttm_move_max = Own<fw::TTimer>(app.Timers());
    ttm_move_max->SetEnabled(false);
    ttm_move_max->SetInterval(2000);
    ttm_move_max->OnTimer = [this](fw::TObject* s) { timerUpdMatrix(s); };

    ttm_move = Own<fw::TTimer>(app.Timers());
    ttm_move->SetEnabled(false);
    ttm_move->SetInterval(200);
    // Shares its handler with ttm_move_max; the two are set up alike except for the interval, 200
    // against 2000.
    ttm_move->OnTimer = [this](fw::TObject* s) { timerUpdMatrix(s); };

    ttm_fall = Own<fw::TTimer>(app.Timers());
    ttm_fall->SetEnabled(false);
    ttm_fall->SetInterval(100);
    ttm_fall->OnTimer = [this](fw::TObject* s) { timerTtmFall(s); };

    OnCreate = [this](fw::TObject* s) { initApp(s); };
    OnActivate = [this](fw::TObject* s) { initApp(s); };
    // The key is taken and passed on by reference, so a change made in catchKey reaches the
    // caller.
    OnKeyDown = [this](fw::TObject* s, std::uint16_t& key, fw::TShiftState shift) {
        catchKey(s, key, shift);
    };
    OnPadButton = [this](fw::TObject* s, const fw::PadPress& press) { catchPad(s, press); };
    OnPadRemoved = [this](fw::TObject* s, int pad) { padRemoved(s, pad); };
    app.GetPads().SetRepeating(RepeatingPadControls());
}
