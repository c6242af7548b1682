#pragma once
// A small model of what the rules promise, kept beside the game and compared with it after
// every handler: the falling tetrimino never stands on a locked cell, the game ends exactly
// when a lock leaves a game-over cell occupied, and the lock-delay pair runs, restarts and
// ticks exactly as the moves, locks, pauses and new games say. It predicts from the event and
// from the state it saw before it, never from what the game remembers for itself.
#include <cstdint>
#include <optional>

#include "rules/GameState.h"
#include "stress/Violation.h"

class TForm1;

namespace stress {

class RulesShadow {
  public:
    explicit RulesShadow(const TForm1& form);

    // Told before each handler runs: a key press, or a tick of timer 0 (ttm_fall), 1 (ttm_move)
    // or 2 (ttm_move_max) at `nowUs`. A lock-delay tick is checked against the time it is due.
    void BeforeKey(std::uint16_t key);
    std::optional<Violation> BeforeTick(int timer, std::int64_t nowUs);
    // After each handler (or after an event during which none ran).
    std::optional<Violation> AfterHandler(std::int64_t nowUs);
    // At the end of each event: no lock-delay tick may be left due.
    std::optional<Violation> AfterEvent(std::int64_t nowUs) const;
    // While the loop wakes late, ticks come after the time they were due.
    void AllowLateTicks(bool late) { lateTicks_ = late; }

  private:
    enum class Handler { None, Key, Gravity, LockDelay };

    void Moved(std::int64_t nowUs);
    void Turned(std::int64_t nowUs);
    void StartPair(std::int64_t nowUs);
    void RestartMove(std::int64_t nowUs);
    bool CellsChanged() const;
    std::int64_t NextLockDelayTickUs() const;
    std::optional<Violation> CheckPair() const;
    std::optional<Violation> CheckFalling(bool locked) const;
    std::optional<Violation> CheckGameOver() const;

    const TForm1& form_;
    Handler handler_ = Handler::None;
    std::uint16_t key_ = 0;
    bool lateTicks_ = false;

    // The state seen after the previous handler.
    Cell cells_[4];
    bool gameOn_ = false;
    bool paused_ = false;

    // The lock-delay pair as the rules have it.
    bool pairRuns_ = false;
    bool pairRanAtPause_ = false;
    std::int64_t moveDueUs_ = 0;
    std::int64_t maxDueUs_ = 0;
    // False after a turn of an I that kept its cells: it was refused, or accepted on the very
    // same cells (a wall kick and a lift can bring it back), and only an accepted one restarts
    // ttm_move. Until the next restart, only the maximum bounds the next tick.
    bool moveDueKnown_ = true;
};

}  // namespace stress
