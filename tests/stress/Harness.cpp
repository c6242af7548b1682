/*
 * Plays a list of events against the whole game on a clock moved by hand, and checks the game's
 * rules after each key press and timer tick. GameHarness::Apply carries out one event, and the
 * timers' handlers are wrapped so that every tick inside it is checked as well. The first broken
 * rule is kept in failure_ and thrown as StopRun to leave the event at once; later calls to Apply
 * only return it. InvariantChecker compares the game with level rules computed here and with
 * values remembered from earlier checks, so Apply announces each restart through NewGame. Replay
 * runs a list on a new harness, and the shrinking functions search for a shorter list that still
 * fails.
 */
#include "stress/Harness.h"

#include <algorithm>
#include <string>

#include "control/Texts.h"
#include "framework/Random.h"
#include "framework/TTimer.h"
#include "framework/Text.h"
#include "rules/Catalogue.h"
#include "rules/GameState.h"
#include "stress/GameGuards.h"
#include "stress/SplitMix.h"
#include "ui/Unit1.h"

namespace stress {
namespace {

bool IsFlag(std::uint8_t v) {
    return v == 0 || v == 1;
}

bool IsCatalogueColour(fw::TColor c) {
    return std::any_of(kTetriminoes.begin(), kTetriminoes.end(),
                       [c](const TetriminoType& t) { return t.color == c; });
}

// Thrown out of a tick handler once an invariant broke, to end the run at once.
struct StopRun {};

constexpr const char* kStartPrompt = "press Enter to start";

}  // namespace

// The level rules, written out from the game's description rather than taken from its code.
std::uint32_t GravityIntervalAt(int level) {
    static constexpr std::uint32_t kGravity[] = {1000, 750, 500, 250, 150, 50, 30,
                                                 10,   8,   6,   4,   2,   1};
    // Level 1 gives index 0 and 1000 ms, level 13 gives index 12 and 1 ms; levels outside that
    // range take the nearest end of the table.
    const int i = std::clamp(level, 1, 13) - 1;
    return kGravity[i];
}

std::uint32_t LockDelayIntervalAt(int level) {
    // Falls by 50 ms a level from 500 ms at level 1 to 200 ms at level 7 (500 - 50 * 6), and stays
    // there.
    return static_cast<std::uint32_t>(std::max(200, 500 - 50 * (std::max(level, 1) - 1)));
}

std::int32_t GoalAt(int level) {
    std::int32_t goal = 4;
    // Integer division drops the fraction at every step, so the goals run 4, 6, 9, 13, 19; a
    // single formula with powers of 1.5 could round differently.
    for (int l = 1; l < level; ++l) goal = goal * 3 / 2;
    return goal;
}

std::int32_t LinesBefore(int level) {
    std::int32_t total = 0;
    // Adds up the goals of the levels already finished: for level 4 that is 4 + 6 + 9 = 19.
    for (int l = 1; l < level; ++l) total += GoalAt(l);
    return total;
}

// ---------------------------------------------------------------------------------------

InvariantChecker::InvariantChecker(TForm1& form, const fw::Clock& clock)
    : form_(form), clock_(clock), shadow_(form) {
    // The colours are copied when the checker is built, and CheckFalling demands that they never
    // differ afterwards. The checker must therefore be built once the game has its final palette.
    palette_[0] = game.matrixBgColor;
    palette_[1] = game.matrixBorderColor;
    palette_[2] = game.guideColor;
    palette_[3] = game.guideBorderColor;
}

std::optional<Violation> InvariantChecker::Check() {
    // The guards come first, since a write outside the game state explains more than whatever it
    // upset elsewhere. The first broken rule ends the check, so the shadow is consulted only when
    // all the direct checks have passed.
    if (std::string g = CheckGuards(); !g.empty()) return Violation{"guards", g};
    if (game.gameOn == 1) gameStarted_ = true;
    if (auto v = CheckBoard()) return v;
    if (auto v = CheckFalling()) return v;
    if (auto v = CheckCounters()) return v;
    if (auto v = CheckTimers()) return v;
    if (auto v = CheckFlow()) return v;
    return shadow_.AfterHandler(clock_.nowUs());
}

std::optional<Violation> InvariantChecker::CheckBoard() {
    for (int x = 1; x <= kColumns; ++x) {
        for (int y = 1; y <= kRows; ++y) {
            const std::int32_t cell = game.cellAt(x, y);
            const fw::TColor colour = game.colorAt(x, y);
            if (cell != 0 && cell != 1) {
                return Broken("board-values", "cell (%d, %d) holds %d", x, y, cell);
            }
            // Until a game has been seen running, only the occupancy values are judged and the
            // colours are left alone.
            if (!gameStarted_) continue;
            // White marks an empty cell, so an occupied cell may not have it, whatever the
            // catalogue holds.
            if (cell == 1 && (colour == fw::clWhite || !IsCatalogueColour(colour))) {
                return Broken("board-colours", "occupied cell (%d, %d) has colour 0x%06X", x, y,
                              colour);
            }
            if (cell == 0 && colour != fw::clWhite) {
                return Broken("board-colours", "empty cell (%d, %d) has colour 0x%06X", x, y,
                              colour);
            }
        }
    }
    return std::nullopt;
}

std::optional<Violation> InvariantChecker::CheckFalling() {
    const std::uint8_t flags[] = {game.ttmFree,   game.gameOn,         game.gamePaused,
                                  game.helpShown, game.moveWasEnabled, game.moveMaxWasEnabled};
    for (std::uint8_t f : flags) {
        if (!IsFlag(f)) return Broken("flags", "a flag holds %d", f);
    }
    // Remembered at the same moment from the pair, which runs or stops as one.
    if (game.moveWasEnabled != game.moveMaxWasEnabled) {
        return Broken("lock-delay-pair", "remembered at the pause as %d and %d",
                      game.moveWasEnabled, game.moveMaxWasEnabled);
    }
    // Zero means no tetrimino in both fields, so they must be zero together; type 3 with turn 0 is
    // reported here, before the range check.
    if ((game.ttmType == 0) != (game.ttmTurn == 0)) {
        return Broken("type-turn", "ttmType %d with ttmTurn %d", game.ttmType, game.ttmTurn);
    }
    if (game.ttmType < 0 || game.ttmType > kTypeCount || game.ttmTurn < 0 || game.ttmTurn > 4) {
        return Broken("type-turn", "ttmType %d, ttmTurn %d", game.ttmType, game.ttmTurn);
    }
    if (game.gameOn == 1) {
        // Between handlers of a running game a tetrimino always falls.
        if (game.ttmType == 0) return Broken("falling", "a game runs without a tetrimino");
        if (game.ttmColor != TypeOf(game.ttmType).color) {
            return Broken("falling", "tetrimino of type %d has colour 0x%06X", game.ttmType,
                          game.ttmColor);
        }
        for (const Cell& c : game.ttmPos) {
            // There is no lower bound on y: a falling tetrimino may have cells above the top row
            // of the board. Sides and floor are strict.
            if (c.x < 1 || c.x > kColumns || c.y > kRows) {
                return Broken("falling", "tetrimino cell at (%d, %d)", c.x, c.y);
            }
        }
    } else if (gameStarted_ && game.ttmType != 0) {
        return Broken("falling", "no game runs but ttmType is %d", game.ttmType);
    }
    if (game.bgRed < 0 || game.bgRed > 254 || game.bgGreen < 0 || game.bgGreen > 254 ||
        game.bgBlue < 0 || game.bgBlue > 254) {
        return Broken("background", "base colour (%d, %d, %d)", game.bgRed, game.bgGreen,
                      game.bgBlue);
    }
    const std::uint32_t palette[4] = {game.matrixBgColor, game.matrixBorderColor, game.guideColor,
                                      game.guideBorderColor};
    if (!std::equal(palette, palette + 4, palette_)) {
        return Broken("palette", "the palette changed after start-up");
    }
    return std::nullopt;
}

std::optional<Violation> InvariantChecker::CheckCounters() {
    if (!gameStarted_) return std::nullopt;
    // levelLines must stay below the goal, because reaching the goal moves the game on to the next
    // level within the same handler.
    if (game.level < 1 || game.levelGoal < 4 || game.levelLines < 0 ||
        game.levelLines >= game.levelGoal) {
        return Broken("counters", "level %d, levelLines %d, levelGoal %d", game.level,
                      game.levelLines, game.levelGoal);
    }
    // At level 3 with 2 rows cleared, the goal must be 9 and totalLines 4 + 6 + 2 = 12.
    if (game.levelGoal != GoalAt(game.level) ||
        game.totalLines != LinesBefore(game.level) + game.levelLines) {
        return Broken("counters",
                      "level %d has goal %d (want %d) and totalLines %d (want %d + levelLines %d)",
                      game.level, game.levelGoal, GoalAt(game.level), game.totalLines,
                      LinesBefore(game.level), game.levelLines);
    }
    // While sameGame_ is unset the total is only recorded, so a new game starting from a lower
    // total is not taken for a fall. The limit of four rows holds because the wrapped timers bring
    // a check after every tick, even when one Advance event delivers many.
    if (sameGame_) {
        if (game.totalLines < lastTotalLines_) {
            return Broken("total-lines", "totalLines fell from %d to %d", lastTotalLines_,
                          game.totalLines);
        }
        // One handler locks at most one tetrimino, which fills at most four rows.
        if (game.totalLines - lastTotalLines_ > 4) {
            return Broken("total-lines", "totalLines rose from %d to %d in one handler",
                          lastTotalLines_, game.totalLines);
        }
    }
    lastTotalLines_ = game.totalLines;
    sameGame_ = true;
    if (form_.current_level->Caption() != fw::IntToStr(game.level) ||
        form_.next_level->Caption() != fw::IntToStr(game.levelGoal - game.levelLines)) {
        return Broken("panels", "panels show \"%s\" and \"%s\" for level %d, %d rows to go",
                      form_.current_level->Caption().c_str(), form_.next_level->Caption().c_str(),
                      game.level, game.levelGoal - game.levelLines);
    }
    return std::nullopt;
}

std::optional<Violation> InvariantChecker::CheckTimers() {
    const bool fall = form_.ttm_fall->Enabled();
    const bool move = form_.ttm_move->Enabled();
    const bool moveMax = form_.ttm_move_max->Enabled();
    if (move != moveMax) {
        return Broken("lock-delay-pair", "ttm_move %s while ttm_move_max %s",
                      move ? "runs" : "is stopped", moveMax ? "runs" : "is stopped");
    }
    // Timers may run only in a game that is on and not paused, and in such a game gravity must
    // run. The lock-delay pair may be running or stopped during play.
    const bool playing = game.gameOn == 1 && game.gamePaused != 1;
    if (!playing && (fall || move || moveMax)) {
        return Broken("idle-timers",
                      "a timer runs with gameOn %d, gamePaused %d (fall %d, move %d)", game.gameOn,
                      game.gamePaused, fall, move);
    }
    if (playing && !fall) return Broken("gravity", "ttm_fall is stopped during play");
    if (gameStarted_) {
        // Only the first two intervals depend on the level; ttm_move_max keeps 2000 ms throughout.
        const std::uint32_t want[3] = {GravityIntervalAt(game.level),
                                       LockDelayIntervalAt(game.level), 2000};
        const std::uint32_t got[3] = {form_.ttm_fall->Interval(), form_.ttm_move->Interval(),
                                      form_.ttm_move_max->Interval()};
        if (!std::equal(got, got + 3, want)) {
            return Broken("intervals", "level %d has intervals %u/%u/%u ms, want %u/%u/%u",
                          game.level, got[0], got[1], got[2], want[0], want[1], want[2]);
        }
    }
    return std::nullopt;
}

std::optional<Violation> InvariantChecker::CheckFlow() {
    const bool shown = form_.message_box->Visible();
    const std::string& text = form_.message_box_message->Caption();
    const bool helpText = text == kHelpText;
    if (game.gameOn != 1 || game.gamePaused == 1) {
        if (!shown) return Broken("message", "no message while no game runs or it is paused");
    } else if (shown && !(helpText && game.helpShown == 1)) {
        return Broken("message", "\"%.40s\" shown over a running game", text.c_str());
    }
    if (shown && helpText && game.helpShown != 1) {
        return Broken("message", "the help text is shown with helpShown 0");
    }
    // Help can be open while the game is paused, so a pause accepts either text.
    if (game.gamePaused == 1 && !helpText && text != kPausedText) {
        return Broken("message", "paused under \"%.40s\"", text.c_str());
    }
    if (game.gameOn != 1 && text == kStartPrompt && game.helpShown == 1) {
        return Broken("message", "start prompt with helpShown 1");
    }
    return std::nullopt;
}

std::optional<Violation> InvariantChecker::BeforeTick(const fw::TTimer* timer, std::int64_t nowUs) {
    const fw::TTimer* timers[3] = {form_.ttm_fall, form_.ttm_move, form_.ttm_move_max};
    // std::find returns the end for a timer that is not in the array, which makes the index 3. The
    // check below must come before i is used on lastTickUs_.
    const int i = static_cast<int>(std::find(timers, timers + 3, timer) - timers);
    if (i == 3) return Broken("ticks", "a tick from an unknown timer");
    if (game.gameOn != 1 || game.gamePaused == 1) {
        return Broken("ticks", "timer %d ticks with gameOn %d, gamePaused %d", i, game.gameOn,
                      game.gamePaused);
    }
    if (!timer->Enabled()) return Broken("ticks", "timer %d ticks while stopped", i);
    // Two ticks of one timer at the same virtual microsecond would mean that a single due time was
    // delivered twice.
    if (lastTickUs_[i] == nowUs) {
        return Broken("ticks", "timer %d ticks twice at %lld us", i, static_cast<long long>(nowUs));
    }
    lastTickUs_[i] = nowUs;
    return shadow_.BeforeTick(i, nowUs);
}

// ---------------------------------------------------------------------------------------

// The game's window with one-pixel pictures: an image's picture is made at the first use of its
// canvas, with the size the image has then, and keeps it. Here that first use comes before the
// creation event lays the window out, so every later drawing is clipped to one pixel.
class SmallPictureForm final : public TForm1 {
  public:
    explicit SmallPictureForm(fw::Application& app) : TForm1(app) {
        for (fw::TImage* image : {matrix, app_bg}) {
            image->SetBounds(0, 0, 1, 1);
            image->Canvas();
        }
        // CreateForm receives smallForm_ in this variant, so the global is set here; the harness
        // reads Form1 after showing the window, whichever variant was made.
        Form1 = this;
    }
};

GameHarness::GameHarness(std::uint64_t seed, Pictures pictures) {
    HeadlessGame::Options o;
    o.upTo = HeadlessGame::Stage::Bare;
    o.random = std::make_unique<SeededRandom>(seed);
    run_ = std::make_unique<HeadlessGame>(std::move(o));
    // The clock and the random source get the same seed, so that a seed and an event list repeat a
    // run, as Replay and Shrink need.
    Clock().setSeed(seed);
    if (pictures == Pictures::Small) {
        App().CreateForm(smallForm_);
    } else {
        App().CreateForm(Form1);
    }
    App().ShowMainForm();
    form_ = Form1;
    WrapTimer(form_->ttm_fall, 0);
    WrapTimer(form_->ttm_move, 1);
    WrapTimer(form_->ttm_move_max, 2);
    // The timer wrappers look up checker_ only when a tick arrives, so it can be made after them,
    // but it must exist before the first Apply moves the clock.
    checker_ = std::make_unique<InvariantChecker>(*form_, Clock());
}

GameHarness::~GameHarness() {
    // The checker is bound to the form and the clock that the run provides, so it goes first.
    checker_.reset();
    run_.reset();
}

void GameHarness::WrapTimer(fw::TTimer* t, int index) {
    // The game's own handler is moved into the wrapper and runs between the two checks. If the
    // first check fails, Note throws and the handler never runs; onTick is reached only when both
    // checks passed.
    t->OnTimer = [this, t, index, inner = std::move(t->OnTimer)](fw::TObject* sender) {
        Note(checker_->BeforeTick(t, Clock().nowUs()));
        ++coverage_.ticks[index];
        inner(sender);
        Note(AfterHandler());
        if (onTick) onTick(index);
    };
}

void GameHarness::Note(std::optional<Violation> v) {
    if (!v) return;
    // Only the first violation is kept, as later ones may be mere consequences. The exception
    // passes up through the framework's dispatch to the catch in Apply, so Note may be called only
    // from code running inside that try block.
    if (!failure_) failure_ = std::move(v);
    throw StopRun{};
}

std::optional<Violation> GameHarness::AfterHandler() {
    // Counts the change from running to not running. Apply clears wasOn_ before Enter and presets,
    // so a restart is not counted as a game over.
    if (wasOn_ && game.gameOn != 1) ++coverage_.gameOvers;
    wasOn_ = game.gameOn == 1;
    if (game.gameOn == 1) {
        coverage_.maxLevel = std::max(coverage_.maxLevel, game.level);
    }
    return checker_->Check();
}

std::optional<Violation> GameHarness::Apply(const Event& e) {
    if (failure_) return failure_;
    ++coverage_.events;
    const std::int32_t linesBefore = game.totalLines;
    const std::int32_t levelBefore = game.level;
    // Enter and presets may start a new game, where the difference from linesBefore says nothing
    // about rows cleared; the line and level counts below skip them.
    const bool sameGame =
        !(e.kind == EventKind::Preset || (e.kind == EventKind::Key && e.value == fw::VK_RETURN));
    try {
        switch (e.kind) {
            case EventKind::Key: {
                const auto key = static_cast<std::uint16_t>(e.value);
                ++coverage_.keys;
                if (key == fw::VK_RETURN) {
                    checker_->NewGame();
                    ++coverage_.games;
                    wasOn_ = false;
                }
                // Pauses and help are counted before the dispatch, because the key's handler
                // changes the very state tested here.
                if (key == fw::VK_ESCAPE && game.gameOn == 1) ++coverage_.pauses;
                if (key == fw::VK_F1 && game.helpShown != 1) ++coverage_.helpShown;
                checker_->BeforeKey(key);
                App().DispatchKey(key);
                Note(AfterHandler());
                break;
            }
            case EventKind::Advance:
                App().AdvanceMs(e.value);
                coverage_.virtualMs += e.value;
                Note(AfterHandler());
                break;
            case EventKind::Stall: {
                // The loop wakes late: the clock jumps, then one pass delivers what is due.
                // Each timer fires at most once and none is left due: late ticks are dropped.
                const std::int64_t now = Clock().nowUs() + std::int64_t{e.value} * 1000;
                Clock().setUs(now);
                checker_->AllowLateTicks(true);
                App().ProcessTimers();
                checker_->AllowLateTicks(false);
                coverage_.virtualMs += e.value;
                // After the pass every timer must be due later than now; one still due at or
                // before it would show that missed ticks are being queued.
                if (const auto due = App().Timers().nextDueUs(); due && *due <= now) {
                    Note(Broken("ticks", "a tick is still due %lld us after a pass",
                                static_cast<long long>(now - *due)));
                }
                Note(AfterHandler());
                break;
            }
            case EventKind::Preset:
                checker_->NewGame();
                ++coverage_.games;
                wasOn_ = false;
                checker_->BeforeKey(fw::VK_RETURN);
                App().DispatchKey(fw::VK_RETURN);
                Note(AfterHandler());
                SetLevelAndGarbage(PresetParams::Unpack(e.value));
                // The preset has just rewritten the totals by hand, for instance to 946 finished
                // rows at level 13. Without a second NewGame the next check would compare that
                // with the total after Enter and report a jump of more than four rows.
                checker_->NewGame();
                Note(AfterHandler());
                break;
        }
        Note(checker_->AfterEvent());
    } catch (const StopRun&) {
    }
    // A StopRun thrown during a stall skips the reset there, so it is repeated here for every way
    // out.
    checker_->AllowLateTicks(false);
    if (!failure_ && sameGame && game.totalLines > linesBefore) {
        coverage_.linesCleared += static_cast<std::uint64_t>(game.totalLines - linesBefore);
        coverage_.levelUps += static_cast<std::uint64_t>(std::max(0, game.level - levelBefore));
    }
    return failure_;
}

void GameHarness::SetLevelAndGarbage(const PresetParams& p) {
    if (game.gameOn != 1) return;
    // Everything that CheckCounters and CheckTimers compare with the level has to change together
    // here: counters, intervals and captions. Leaving one out would make the check that follows
    // the preset fail.
    game.level = p.level;
    game.levelGoal = GoalAt(p.level);
    // With 2 rows to go at level 5, whose goal is 19, levelLines becomes 17. A request beyond the
    // goal is held at 0 rows cleared, as is 0 itself.
    game.levelLines = p.linesToGo > 0 ? std::max(0, game.levelGoal - p.linesToGo) : 0;
    game.totalLines = LinesBefore(p.level) + game.levelLines;
    form_->ttm_fall->SetInterval(GravityIntervalAt(p.level));
    form_->ttm_move->SetInterval(LockDelayIntervalAt(p.level));
    form_->current_level->SetCaption(fw::IntToStr(game.level));
    form_->next_level->SetCaption(fw::IntToStr(game.levelGoal - game.levelLines));
    // Garbage from the floor up, never higher than row 7 (the new tetrimino stands in rows 3
    // and above): each row full but for one hole, the holes often in one column, a well.
    SplitMix rng(p.holes);
    int hole = 1 + static_cast<int>(rng.Below(kColumns));
    for (int r = 0; r < p.garbageRows; ++r) {
        const int y = kRows - r;
        // The hole moves in about one row out of three and otherwise stays in its column. The
        // draws come from p.holes alone, so the same preset always builds the same rows.
        if (rng.Below(3) == 0) hole = 1 + static_cast<int>(rng.Below(kColumns));
        for (int x = 1; x <= kColumns; ++x) {
            const bool filled = x != hole;
            game.cellAt(x, y) = filled ? 1 : 0;
            game.colorAt(x, y) = filled ? kTetriminoes[rng.Below(kTypeCount)].color : fw::clWhite;
        }
    }
    form_->drawTetrimino();
}

// ---------------------------------------------------------------------------------------

std::optional<Failure> Replay(std::uint64_t seed, const std::vector<Event>& events,
                              Coverage* coverage, Pictures pictures) {
    GameHarness h(seed, pictures);
    std::optional<Failure> result;
    for (std::size_t i = 0; i < events.size(); ++i) {
        if (auto v = h.Apply(events[i])) {
            result = Failure{*v, i};
            break;
        }
    }
    // Copied before the harness goes away, and also after a failure, when it covers the events up
    // to and including the failing one.
    if (coverage) *coverage = h.Covered();
    return result;
}

std::vector<Event> ShrinkWith(std::vector<Event> events,
                              const std::function<bool(const std::vector<Event>&)>& fails,
                              std::chrono::seconds budget) {
    // Expects a list for which fails is true. Each replacement below is a list or a gap already
    // seen to fail, so the result still fails even when time runs out. The budget is looked at
    // between trials, so one long trial can overrun it.
    const auto deadline = std::chrono::steady_clock::now() + budget;
    auto timeLeft = [&] { return std::chrono::steady_clock::now() < deadline; };

    // Removal of ever smaller chunks (ddmin on complements), until no single event can go.
    std::size_t parts = 2;
    while (events.size() >= 2 && timeLeft()) {
        // Rounds up so that the chunks cover the list: 10 events in 4 parts give chunks of 3, 3, 3
        // and 1.
        const std::size_t chunk = (events.size() + parts - 1) / parts;
        bool reduced = false;
        for (std::size_t start = 0; start < events.size() && timeLeft(); start += chunk) {
            std::vector<Event> candidate(events.begin(), events.begin() + static_cast<long>(start));
            const std::size_t end = std::min(events.size(), start + chunk);
            candidate.insert(candidate.end(), events.begin() + static_cast<long>(end),
                             events.end());
            if (fails(candidate)) {
                events = std::move(candidate);
                // One chunk is gone, so one part fewer keeps the chunk size about the same for the
                // next round, which starts again from the front.
                parts = std::max<std::size_t>(parts - 1, 2);
                reduced = true;
                break;
            }
        }
        if (!reduced) {
            // With as many parts as events each chunk was a single event, and none could be
            // spared; otherwise the chunks are made finer.
            if (parts >= events.size()) break;
            parts = std::min(events.size(), parts * 2);
        }
    }
    // Shorter gaps and simpler presets, one event at a time.
    for (std::size_t i = 0; i < events.size() && timeLeft(); ++i) {
        if (events[i].kind == EventKind::Advance || events[i].kind == EventKind::Stall) {
            // The shortest gap that still fails, by bisection between a passing and a failing one.
            std::uint32_t pass = 0;
            std::uint32_t fail = events[i].value;
            std::vector<Event> candidate = events;
            candidate[i].value = 0;
            // Zero is tried first because the bisection takes it for a passing value. If it fails,
            // it is already the shortest gap and the loop does not run.
            if (fail > 0 && fails(candidate)) fail = 0;
            while (fail - pass > 1 && timeLeft()) {
                // If a gap of 100 fails and 37 is the shortest that does, the trials are 50, 25,
                // 37, 31, 34, 35 and 36, which leaves fail at 37. fail holds a failing value at
                // every step, so stopping early is sound.
                candidate[i].value = pass + (fail - pass) / 2;
                (fails(candidate) ? fail : pass) = candidate[i].value;
            }
            events[i].value = fail;
        } else if (events[i].kind == EventKind::Preset) {
            PresetParams p = PresetParams::Unpack(events[i].value);
            if (p.garbageRows == 0) continue;
            // Only the garbage is dropped; level, linesToGo and holes stay, and the old preset is
            // kept if the run then passes.
            p.garbageRows = 0;
            std::vector<Event> candidate = events;
            candidate[i].value = p.Pack();
            if (fails(candidate)) events = std::move(candidate);
        }
    }
    return events;
}

std::vector<Event> Shrink(std::uint64_t seed, std::vector<Event> events,
                          const std::string& invariant, std::chrono::seconds budget) {
    // Apply stops at the failing event, so whatever follows it has no part in the failure and is
    // cut before the search starts.
    if (auto f = Replay(seed, events)) events.resize(f->eventIndex + 1);
    return ShrinkWith(
        std::move(events),
        [&](const std::vector<Event>& candidate) {
            const auto f = Replay(seed, candidate);
            // Demands the same invariant by name, so that the search cannot drift to a shorter
            // list that breaks some other rule.
            return f.has_value() && f->violation.invariant == invariant;
        },
        budget);
}

}  // namespace stress
