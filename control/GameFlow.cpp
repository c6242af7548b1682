#include "control/Texts.h"
#include "framework/Text.h"
#include "rules/GameState.h"
#include "ui/Unit1.h"

// The new-game reset; no controller has played the new game yet. Leaves the help flag, the
// remembered timer states, the tetrimino colour, the background colour and the palette as they
// were; no timer runs when it returns.
void TForm1::initMatrix() {
    if (game.gamePaused == 1) pauseGame();
    hideMessage();
    game.gameOn = 1;
    game.gamePaused = 0;
    for (int x = 1; x <= kColumns; ++x) {
        for (int y = 1; y <= kRows; ++y) {
            game.cellAt(x, y) = 0;
            game.colorAt(x, y) = fw::clWhite;
        }
    }
    for (Cell& c : game.ttmPos) c = {0, 0};
    game.ttmType = 0;
    game.ttmTurn = 0;
    game.ttmFree = 1;
    game.moveInterval = 500;
    game.moveMaxInterval = 2000;
    ttm_move->SetEnabled(false);
    ttm_move_max->SetEnabled(false);
    ttm_fall->SetEnabled(false);
    ttm_move->SetInterval(static_cast<std::uint32_t>(game.moveInterval));
    ttm_move_max->SetInterval(static_cast<std::uint32_t>(game.moveMaxInterval));
    ttm_fall->SetInterval(1000);
    game.levelLines = 0;
    game.totalLines = 0;
    game.levelGoal = 4;
    game.level = 1;
    current_level->SetCaption(fw::IntToStr(game.level));
    next_level->SetCaption(fw::IntToStr(game.levelGoal - game.levelLines));
    sayPanels();
    SetKeyPreview(true);
    controller.playedGame.clear();
}

// The pause toggle. Resuming starts each timer with a fresh full countdown; the lock-delay
// pair runs again only if it ran at the pause.
void TForm1::pauseGame() {
    if (game.gamePaused != 1) {
        game.moveWasEnabled = ttm_move->Enabled() ? 1 : 0;
        game.moveMaxWasEnabled = ttm_move_max->Enabled() ? 1 : 0;
        ttm_fall->SetEnabled(false);
        ttm_move->SetEnabled(false);
        ttm_move_max->SetEnabled(false);
        game.gamePaused = 1;
        printMessage(kPausedText, fw::taCenter, 17);
    } else {
        hideMessage();
        ttm_fall->SetEnabled(true);
        ttm_move->SetEnabled(game.moveWasEnabled == 1);
        ttm_move_max->SetEnabled(game.moveMaxWasEnabled == 1);
        game.gamePaused = 0;
    }
}

// The help toggle. It pauses or resumes a running game without asking which it is.
void TForm1::showHelp() {
    if (game.helpShown == 1) {
        if (game.gameOn == 1) {
            pauseGame();
        } else {
            beforeGame();
        }
        game.helpShown = 0;
    } else {
        if (game.gameOn == 1) pauseGame();
        printMessage(kHelpText, fw::taLeftJustify, 13);
        game.helpShown = 1;
    }
}
