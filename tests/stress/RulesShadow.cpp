#include "stress/RulesShadow.h"

#include <algorithm>

#include "framework/Keys.h"
#include "framework/TTimer.h"
#include "ui/Unit1.h"

namespace stress {
namespace {

constexpr int kO = 1;
constexpr int kI = 4;
constexpr Cell kGameOverCells[] = {{5, 1}, {6, 1}, {5, 2}, {6, 2}};

long long Ms(std::int64_t us) {
    return static_cast<long long>(us / 1000);
}

}  // namespace

RulesShadow::RulesShadow(const TForm1& form) : form_(form) {
    std::copy(std::begin(game.ttmPos), std::end(game.ttmPos), cells_);
    gameOn_ = game.gameOn == 1;
    paused_ = game.gamePaused == 1;
}

void RulesShadow::BeforeKey(std::uint16_t key) {
    handler_ = Handler::Key;
    key_ = key;
}

std::optional<Violation> RulesShadow::BeforeTick(int timer, std::int64_t nowUs) {
    if (timer == 0) {
        handler_ = Handler::Gravity;
        return std::nullopt;
    }
    handler_ = Handler::LockDelay;
    if (!pairRuns_) {
        return Broken("lock-delay", "timer %d ticks at %lld ms, but no lock delay was started",
                      timer, Ms(nowUs));
    }
    const std::int64_t due = NextLockDelayTickUs();
    const bool early = moveDueKnown_ ? nowUs < due : false;
    const bool late = nowUs > due && !lateTicks_;
    if (early || late) {
        return Broken("lock-delay", "timer %d ticks at %lld ms, the lock delay ends at %lld ms",
                      timer, Ms(nowUs), Ms(due));
    }
    return std::nullopt;
}

std::int64_t RulesShadow::NextLockDelayTickUs() const {
    return moveDueKnown_ ? std::min(moveDueUs_, maxDueUs_) : maxDueUs_;
}

bool RulesShadow::CellsChanged() const {
    return !std::equal(std::begin(cells_), std::end(cells_), std::begin(game.ttmPos),
                       [](const Cell& a, const Cell& b) { return a.x == b.x && a.y == b.y; });
}

void RulesShadow::StartPair(std::int64_t nowUs) {
    if (!pairRuns_) maxDueUs_ = nowUs + std::int64_t{form_.ttm_move_max->Interval()} * 1000;
    pairRuns_ = true;
    RestartMove(nowUs);
}

void RulesShadow::RestartMove(std::int64_t nowUs) {
    moveDueUs_ = nowUs + std::int64_t{form_.ttm_move->Interval()} * 1000;
    moveDueKnown_ = true;
}

// A move: stopped by the floor or a locked cell, it starts the pair; accepted, it restarts
// ttm_move while the pair runs; refused at a side wall, it changes nothing.
void RulesShadow::Moved(std::int64_t nowUs) {
    if (game.ttmFree == 0) {
        StartPair(nowUs);
    } else if (CellsChanged() && pairRuns_) {
        RestartMove(nowUs);
    }
}

// A turn never starts the pair; an accepted one restarts ttm_move while the pair runs. An O
// is turned onto its own cells, accepted unless a cell is stopped (which clears the flag).
void RulesShadow::Turned(std::int64_t nowUs) {
    if (!pairRuns_) return;
    const bool kept = !CellsChanged();
    if (!kept || (game.ttmType == kO && game.ttmFree == 1)) {
        RestartMove(nowUs);
    } else if (game.ttmType == kI && game.ttmFree == 1) {
        moveDueKnown_ = false;
    }
}

std::optional<Violation> RulesShadow::AfterHandler(std::int64_t nowUs) {
    const bool playing = gameOn_ && !paused_;
    const bool locks = handler_ == Handler::LockDelay ||
                       (handler_ == Handler::Key && key_ == fw::VK_SPACE && playing);
    switch (handler_) {
        case Handler::None:
            break;
        case Handler::Key:
            if (key_ == fw::VK_RETURN) {
                pairRuns_ = false;  // a new game
            } else if ((key_ == fw::VK_ESCAPE || key_ == fw::VK_F1) && gameOn_) {
                if (!paused_) {
                    pairRanAtPause_ = pairRuns_;
                    pairRuns_ = false;
                } else if (pairRanAtPause_) {
                    // Resumed: both start a fresh countdown of their full interval.
                    pairRuns_ = false;
                    StartPair(nowUs);
                }
            } else if (playing) {
                switch (key_) {
                    case fw::VK_LEFT:
                    case fw::VK_RIGHT:
                    case fw::VK_DOWN:
                        Moved(nowUs);
                        break;
                    case fw::VK_UP:
                    case fw::VK_CONTROL:
                        Turned(nowUs);
                        break;
                    case fw::VK_SPACE:
                        pairRuns_ = false;  // locked
                        break;
                    default:
                        break;
                }
            }
            break;
        case Handler::Gravity:
            Moved(nowUs);
            break;
        case Handler::LockDelay:
            pairRuns_ = false;  // it fell a row, or it was locked
            break;
    }
    handler_ = Handler::None;

    std::optional<Violation> v = CheckPair();
    if (!v) v = CheckFalling(locks);
    if (!v) v = CheckGameOver();
    std::copy(std::begin(game.ttmPos), std::end(game.ttmPos), cells_);
    gameOn_ = game.gameOn == 1;
    paused_ = game.gamePaused == 1;
    return v;
}

std::optional<Violation> RulesShadow::CheckPair() const {
    const bool move = form_.ttm_move->Enabled();
    const bool max = form_.ttm_move_max->Enabled();
    if (move != pairRuns_ || max != pairRuns_) {
        return Broken("lock-delay", "ttm_move %s and ttm_move_max %s, but the lock delay %s",
                      move ? "runs" : "is stopped", max ? "runs" : "is stopped",
                      pairRuns_ ? "runs" : "is not running");
    }
    return std::nullopt;
}

// The falling tetrimino stands on no locked cell, with one exception: a new I whose first
// placement is refused (its spawn cell is occupied) keeps the cells that the lock before it
// has just written into the board, until a placement is accepted.
std::optional<Violation> RulesShadow::CheckFalling(bool locked) const {
    if (game.gameOn != 1 || game.ttmType == 0) return std::nullopt;
    if (game.ttmType == kI && (locked || !CellsChanged())) return std::nullopt;
    for (const Cell& c : game.ttmPos) {
        if (OnBoard(c.x, c.y) && game.cellAt(c.x, c.y) != 0) {
            return Broken("overlap", "the falling tetrimino moved onto the locked cell (%d, %d)",
                          c.x, c.y);
        }
    }
    return std::nullopt;
}

// Only a lock fills board cells, and after every lock the game goes on only while all four
// game-over cells are empty.
std::optional<Violation> RulesShadow::CheckGameOver() const {
    const Cell* occupied = nullptr;
    for (const Cell& c : kGameOverCells) {
        if (game.cellAt(c.x, c.y) != 0) {
            occupied = &c;
            break;
        }
    }
    if (game.gameOn == 1 && occupied) {
        return Broken("game-over", "the game goes on with the game-over cell (%d, %d) occupied",
                      occupied->x, occupied->y);
    }
    if (gameOn_ && game.gameOn != 1 && !occupied) {
        return Broken("game-over", "the game ended with every game-over cell empty");
    }
    return std::nullopt;
}

std::optional<Violation> RulesShadow::AfterEvent(std::int64_t nowUs) const {
    if (pairRuns_ && NextLockDelayTickUs() <= nowUs) {
        return Broken("lock-delay", "the lock delay ended at %lld ms, but at %lld ms no tick came",
                      Ms(NextLockDelayTickUs()), Ms(nowUs));
    }
    return std::nullopt;
}

}  // namespace stress
