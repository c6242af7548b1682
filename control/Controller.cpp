#include "control/Controller.h"

#include <cstdint>
#include <optional>

#include "framework/Keys.h"
#include "rules/GameState.h"
#include "ui/Unit1.h"

namespace {

using fw::PadButton;

// The controller's buttons by position and the keys whose commands they give. Start and Back
// have their own rules (below); the guide button and the stick's up are left out and do
// nothing.
struct PadKey {
    PadButton button;
    std::uint16_t key;
    bool repeats;
};
constexpr PadKey kPadKeys[] = {
    {PadButton::DpadLeft, fw::VK_LEFT, true},     {PadButton::StickLeft, fw::VK_LEFT, true},
    {PadButton::DpadRight, fw::VK_RIGHT, true},   {PadButton::StickRight, fw::VK_RIGHT, true},
    {PadButton::DpadDown, fw::VK_DOWN, true},     {PadButton::StickDown, fw::VK_DOWN, true},
    {PadButton::DpadUp, fw::VK_UP, false},        {PadButton::East, fw::VK_UP, false},
    {PadButton::RightShoulder, fw::VK_UP, false}, {PadButton::South, fw::VK_CONTROL, false},
    {PadButton::West, fw::VK_CONTROL, false},     {PadButton::LeftShoulder, fw::VK_CONTROL, false},
    {PadButton::North, fw::VK_SPACE, false},
};

std::optional<std::uint16_t> KeyOf(PadButton button) {
    for (const PadKey& row : kPadKeys) {
        if (row.button == button) return row.key;
    }
    return std::nullopt;
}

}  // namespace

std::bitset<fw::kPadButtonCount> RepeatingPadControls() {
    std::bitset<fw::kPadButtonCount> controls;
    for (const PadKey& row : kPadKeys) {
        if (row.repeats) controls.set(static_cast<std::size_t>(row.button));
    }
    return controls;
}

// Gives the command of the key a control stands for, through catchKey, as a key press would:
//
//   control                         command
//   a row of kPadKeys               its key's, at the press and at each repeat
//   Start                           Esc while a game runs, Enter while none does
//   Start while Back is held        Enter, whether a game runs or not
//   Back                            F1 as it is let go, unless it was held for Start
//
// Back waits for its release so that holding it for Start shows no help first. A press that
// the focus's loss or the pad's removal cancels gives nothing.
void TForm1::catchPad(fw::TObject* Sender, const fw::PadPress& Press) {
    const int pad = Press.pad;
    std::optional<std::uint16_t> key;
    if (Press.button == PadButton::Back) {
        if (Press.action == fw::PadAction::Press) {
            controller.backHeld.insert(pad);
        } else if (Press.action == fw::PadAction::Release ||
                   Press.action == fw::PadAction::Cancel) {
            const bool used = controller.backUsed.erase(pad) > 0;
            controller.backHeld.erase(pad);
            if (Press.action == fw::PadAction::Release && !used) key = fw::VK_F1;
        }
    } else if (Press.button == PadButton::Start) {
        if (Press.action == fw::PadAction::Press) {
            if (controller.backHeld.count(pad) > 0) {
                controller.backUsed.insert(pad);
                key = fw::VK_RETURN;
            } else {
                key = game.gameOn == 1 ? fw::VK_ESCAPE : fw::VK_RETURN;
            }
        }
    } else if (Press.action == fw::PadAction::Press || Press.action == fw::PadAction::Repeat) {
        key = KeyOf(Press.button);
    }
    if (!key) return;
    catchKey(Sender, *key, 0);
    if (game.gameOn == 1) controller.playedGame.insert(pad);
}

// A controller that played the running game and went away pauses it, as Esc would; a paused
// game stays paused.
void TForm1::padRemoved(fw::TObject* /*Sender*/, int Pad) {
    const bool played = controller.playedGame.erase(Pad) > 0;
    controller.backHeld.erase(Pad);
    controller.backUsed.erase(Pad);
    if (played && game.gameOn == 1 && game.gamePaused != 1) pauseGame();
}
