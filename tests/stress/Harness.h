#pragma once
// The whole game in the headless backend on a manual clock, driven by an event list, with
// every invariant of the game state and of its timers checked after each handler: after each
// key press and after each timer tick.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "framework/Application.h"
#include "framework/Clock.h"
#include "platforms/headless/HeadlessGame.h"
#include "stress/EventModel.h"
#include "stress/RulesShadow.h"
#include "stress/Violation.h"

class TForm1;
namespace fw {
class TTimer;
}

namespace stress {

// What the game went through in a run, to show that a run reached the parts that matter.
struct Coverage {
    std::uint64_t events = 0;
    std::uint64_t keys = 0;
    std::uint64_t ticks[3] = {0, 0, 0};  // ttm_fall, ttm_move, ttm_move_max
    std::uint64_t games = 0;
    std::uint64_t gameOvers = 0;
    std::uint64_t locks = 0;
    std::uint64_t linesCleared = 0;
    std::uint64_t levelUps = 0;
    std::uint64_t pauses = 0;
    std::uint64_t helpShown = 0;
    int maxLevel = 0;
    std::int64_t virtualMs = 0;
};

// Checks the game state and the timers between handlers. It keeps what it needs to compare
// one moment with the next (total lines within a game, the palette, the start of a game), and
// a shadow of the rules that follows every handler.
class InvariantChecker {
  public:
    InvariantChecker(TForm1& form, const fw::Clock& clock);

    // Told before the harness presses Enter: a new game resets the counters.
    void NewGame() { sameGame_ = false; }
    // Told before the harness presses a key.
    void BeforeKey(std::uint16_t key) { shadow_.BeforeKey(key); }
    // Every invariant that holds whenever no handler runs.
    std::optional<Violation> Check();
    // What must hold when a tick of `timer` is about to be delivered at `nowUs`.
    std::optional<Violation> BeforeTick(const fw::TTimer* timer, std::int64_t nowUs);
    // What must hold once an event is over: no tick is left due.
    std::optional<Violation> AfterEvent() const { return shadow_.AfterEvent(clock_.nowUs()); }
    // While the loop wakes late, ticks come after the time they were due.
    void AllowLateTicks(bool late) { shadow_.AllowLateTicks(late); }

    bool GameStarted() const { return gameStarted_; }

  private:
    std::optional<Violation> CheckTimers();
    std::optional<Violation> CheckBoard();
    std::optional<Violation> CheckCounters();
    std::optional<Violation> CheckFalling();
    std::optional<Violation> CheckFlow();

    TForm1& form_;
    const fw::Clock& clock_;
    RulesShadow shadow_;
    bool gameStarted_ = false;
    bool sameGame_ = false;
    std::int32_t lastTotalLines_ = 0;
    std::uint32_t palette_[4] = {0, 0, 0, 0};
    std::int64_t lastTickUs_[3] = {-1, -1, -1};
};

// How big the pictures of the two images are. The runs check the game's state, not its
// pictures, and a full repaint of the board costs tens of microseconds, most of a tick at 1 ms
// gravity; with Small pictures every drawing operation still runs, but is clipped to one pixel.
enum class Pictures { Small, FullSize };
class SmallPictureForm;

// One run of the game. `game` and `Form1` are process-wide, so only one harness may exist at
// a time; it resets both when it starts and when it ends.
class GameHarness {
  public:
    explicit GameHarness(std::uint64_t seed, Pictures pictures = Pictures::Small);
    ~GameHarness();
    GameHarness(const GameHarness&) = delete;
    GameHarness& operator=(const GameHarness&) = delete;

    // Runs one event. Returns the first broken invariant, after which the run must stop.
    std::optional<Violation> Apply(const Event& e);

    fw::Application& App() { return run_->App(); }
    fw::ManualClock& Clock() { return run_->Clock(); }
    TForm1& Form() { return *form_; }
    InvariantChecker& Checker() { return *checker_; }
    const Coverage& Covered() const { return coverage_; }
    // Called after each tick of any timer, with 0, 1 or 2 for ttm_fall, ttm_move, ttm_move_max.
    std::function<void(int timer)> onTick;

    // Sets a running game to `level` as a game that got there would be (counters, panels,
    // timer intervals) and stacks garbage rows under it. Used by Preset events and the soak.
    void SetLevelAndGarbage(const PresetParams& p);

  private:
    void WrapTimer(fw::TTimer* t, int index);
    void Note(std::optional<Violation> v);
    std::optional<Violation> AfterHandler();

    std::unique_ptr<HeadlessGame> run_;
    TForm1* form_ = nullptr;
    SmallPictureForm* smallForm_ = nullptr;  // the application clears it when it ends
    std::unique_ptr<InvariantChecker> checker_;
    std::optional<Violation> failure_;
    Coverage coverage_;
    bool wasOn_ = false;
};

// Replays `events` from a fresh harness; the first broken invariant and the index of the
// event during which it broke, or nothing.
struct Failure {
    Violation violation;
    std::size_t eventIndex = 0;
};
std::optional<Failure> Replay(std::uint64_t seed, const std::vector<Event>& events,
                              Coverage* coverage = nullptr, Pictures pictures = Pictures::Small);

// Delta debugging by replay: the shortest list it finds, within `budget`, that still breaks
// the same invariant (by name). `events` must break it.
std::vector<Event> Shrink(std::uint64_t seed, std::vector<Event> events,
                          const std::string& invariant,
                          std::chrono::seconds budget = std::chrono::seconds(120));
// The generic algorithm, with any test of a candidate list.
std::vector<Event> ShrinkWith(std::vector<Event> events,
                              const std::function<bool(const std::vector<Event>&)>& fails,
                              std::chrono::seconds budget);

// Expected values at a level, from the rules of the game written out independently.
std::uint32_t GravityIntervalAt(int level);
std::uint32_t LockDelayIntervalAt(int level);
std::int32_t GoalAt(int level);
std::int32_t LinesBefore(int level);  // total lines at which `level` is reached

}  // namespace stress
