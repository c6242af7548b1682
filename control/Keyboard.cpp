#include "framework/Keys.h"
#include "rules/GameState.h"
#include "ui/Unit1.h"

namespace {

// Drops the tetrimino row by row until a down move is stopped, then locks it. A down move
// refused without clearing ttmFree (possible only with cells left above the board) would
// repeat forever, so the drop also ends when a move leaves the tetrimino where it was.
void HardDrop(TForm1& form) {
    while (game.ttmFree == 1) {
        const Cell before[4] = {game.ttmPos[0], game.ttmPos[1], game.ttmPos[2], game.ttmPos[3]};
        form.moveTetrimino("down");
        bool moved = false;
        for (int i = 0; i < 4; ++i) {
            moved = moved || game.ttmPos[i].x != before[i].x || game.ttmPos[i].y != before[i].y;
        }
        if (!moved) break;
    }
    form.updateMatrix();
}

}  // namespace

// Turns each key press, auto-repeats included, into at most one command.
void TForm1::catchKey(fw::TObject* /*Sender*/, std::uint16_t& Key, fw::TShiftState /*Shift*/) {
    if (Key == fw::VK_RETURN) {
        initMatrix();
        drawMatrix();
        createTetrimino();
    }
    if (Key == fw::VK_F1) showHelp();
    if (game.gameOn != 1) return;
    if (Key == fw::VK_ESCAPE) pauseGame();
    if (game.gamePaused == 1) return;
    if (Key == fw::VK_LEFT) moveTetrimino("left");
    if (Key == fw::VK_RIGHT) moveTetrimino("right");
    if (Key == fw::VK_DOWN) moveTetrimino("down");
    if (Key == fw::VK_UP) turnTetrimino("right");
    if (Key == fw::VK_CONTROL) turnTetrimino("left");
    if (Key == fw::VK_SPACE) HardDrop(*this);
}
