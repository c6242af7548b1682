#include "rules/GameState.h"
#include "ui/Unit1.h"

// Gravity tick: one row down.
void TForm1::timerTtmFall(fw::TObject* /*Sender*/) {
    moveTetrimino("down");
}

// Lock-delay tick, from either lock-delay timer: one more try down ends the lock delay; if the
// tetrimino cannot fall it is locked where it stands.
void TForm1::timerUpdMatrix(fw::TObject* /*Sender*/) {
    ttm_move_max->SetEnabled(false);
    ttm_move->SetEnabled(false);
    ttm_fall->SetEnabled(false);
    moveTetrimino("down");
    // A refused move has just started both lock-delay timers again; stop them before any tick.
    ttm_move_max->SetEnabled(false);
    ttm_move->SetEnabled(false);
    if (game.ttmFree == 1) {
        ttm_fall->SetEnabled(true);
    } else {
        updateMatrix();
    }
}
