#include "ui/Unit1.h"

// Starts or restarts a lock-delay timer by name. "ttm_move_max" starts the maximum lock delay
// unless it runs; "ttm_move" always begins a fresh countdown. Other names do nothing.
void TForm1::setTimer(const std::string& name) {
    if (name == "ttm_move_max") {
        if (!ttm_move_max->Enabled()) ttm_move_max->SetEnabled(true);
    } else if (name == "ttm_move") {
        if (ttm_move->Enabled()) ttm_move->SetEnabled(false);
        ttm_move->SetEnabled(true);
    }
}
