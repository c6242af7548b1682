// Seeded stress of the whole game: random key presses and timer advances, every invariant of
// the game state and its timers checked after each key and each tick.
//
//   BLOCKFALL_STRESS_SEED=n      another seed (the default one is fixed, so CI is repeatable)
//   BLOCKFALL_STRESS_EVENTS=n    another number of events
//   BLOCKFALL_STRESS_REPLAY="seed: K13 A250 ..."   replays one list (ReplayFromEnvironment)
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <iostream>
#include <string>

#include "framework/Keys.h"
#include "framework/TTimer.h"
#include "rules/Catalogue.h"
#include "rules/GameState.h"
#include "stress/GameGuards.h"
#include "stress/Harness.h"
#include "ui/Unit1.h"

namespace {

using stress::Event;
using stress::EventKind;

#if defined(__SANITIZE_ADDRESS__)
// AddressSanitizer slows the replay, so this build runs fewer events. The count still exceeds the
// 50,000 from which the coverage expectations below apply.
constexpr std::size_t kDefaultEvents = 300'000;
#else
constexpr std::size_t kDefaultEvents = 1'000'000;
#endif
constexpr std::uint64_t kDefaultSeed = 0x5EEDB10C;

// An unset or empty variable gives the fallback. Base 0 lets the number be decimal, hexadecimal
// with 0x, or octal with a leading 0, so "010" means 8.
std::uint64_t EnvNumber(const char* name, std::uint64_t fallback) {
    const char* v = std::getenv(name);
    return v && *v ? std::strtoull(v, nullptr, 0) : fallback;
}

// Builds the failure text. The event index refers to the original list, not the shortened one, and
// the last line can be pasted into the environment for ReplayFromEnvironment.
std::string Report(std::uint64_t seed, const stress::Failure& f, const std::vector<Event>& events) {
    // Shrinking matches the invariant by name alone, so the short list may break it with other
    // details. That is why it is replayed once more and its own message is printed. This can take
    // up to the default budget of 120 seconds.
    const std::vector<Event> shortest = stress::Shrink(seed, events, f.violation.invariant);
    const auto again = stress::Replay(seed, shortest);
    std::string out = "seed " + std::to_string(seed) + ": " + f.violation.ToString() +
                      "\n  during event " + std::to_string(f.eventIndex) + " (" +
                      stress::Describe(events[f.eventIndex]) + ")\n  shortest list found (" +
                      std::to_string(shortest.size()) + " events";
    if (again) out += ", breaks with: " + again->violation.ToString();
    out += "):\n  BLOCKFALL_STRESS_REPLAY=\"" + std::to_string(seed) + ": " +
           stress::Format(shortest) + "\"";
    return out;
}

TEST(Stress, SeededRandomEventsKeepEveryInvariant) {
    const std::uint64_t seed = EnvNumber("BLOCKFALL_STRESS_SEED", kDefaultSeed);
    const std::size_t count = EnvNumber("BLOCKFALL_STRESS_EVENTS", kDefaultEvents);
    std::cout << "stress: seed " << seed << ", " << count << " events\n";
    const std::vector<Event> events = stress::Generate(seed, count);

    // The list is generated before the clock starts, so the seconds printed cover the replay
    // alone.
    const auto start = std::chrono::steady_clock::now();
    stress::Coverage c;
    const auto failure = stress::Replay(seed, events, &c);
    const double secs =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::cout << "stress: " << c.events << " events in " << secs << " s: " << c.keys << " keys, "
              << c.ticks[0] << " gravity ticks, " << c.ticks[1] + c.ticks[2]
              << " lock-delay ticks, " << c.games << " games, " << c.gameOvers << " game overs, "
              << c.linesCleared << " rows cleared, " << c.levelUps << " level-ups, level "
              << c.maxLevel << " reached, " << c.pauses << " pauses, " << c.virtualMs / 3'600'000.0
              << " h of virtual time\n";
    // The statistics are already printed by now, so a failing run shows them too. FAIL returns
    // from the test, so a run cut short is not also blamed for poor coverage below.
    if (failure) FAIL() << Report(seed, *failure, events);

    // The run must have reached the parts of the game where faults hide.
    if (count >= 50'000) {
        // Indices 0, 1 and 2 are ttm_fall, ttm_move and ttm_move_max. The last two are checked
        // apart because either one can end a lock delay, and a sum would hide one that never
        // fired.
        EXPECT_GT(c.ticks[0], 0u);
        EXPECT_GT(c.ticks[1], 0u);
        EXPECT_GT(c.ticks[2], 0u);
        EXPECT_GT(c.gameOvers, 0u);
        EXPECT_GT(c.linesCleared, 0u);
        EXPECT_GT(c.levelUps, 0u);
        EXPECT_GE(c.maxLevel, 13);
        EXPECT_GT(c.pauses, 0u);
        EXPECT_GT(c.helpShown, 0u);
    }
}

TEST(Stress, ReplayFromEnvironment) {
    const char* text = std::getenv("BLOCKFALL_STRESS_REPLAY");
    if (!text) GTEST_SKIP() << "set BLOCKFALL_STRESS_REPLAY=\"seed: events\" to replay a list";
    const std::string s(text);
    // The first colon splits the text: the seed before it, the events after it. The seed must be
    // the one that was reported, since it decides the tetriminoes the keys act on.
    const auto colon = s.find(':');
    ASSERT_NE(colon, std::string::npos) << "want \"seed: events\"";
    const std::uint64_t seed = std::strtoull(s.substr(0, colon).c_str(), nullptr, 0);
    const auto events = stress::Parse(s.substr(colon + 1));
    ASSERT_TRUE(events.has_value()) << "cannot read the event list";
    const auto failure = stress::Replay(seed, *events);
    // The streamed message is evaluated when the expectation fails, so failure is dereferenced
    // only while it holds a value.
    EXPECT_FALSE(failure.has_value())
        << failure->violation.ToString() << " during event " << failure->eventIndex;
}

// --- The harness itself: the checker must see each kind of fault it is there to catch. ---

struct InjectedFault {
    const char* name;
    const char* invariant;
    // Runs on a game already in play and breaks its state directly, without going through an
    // event.
    std::function<void(TForm1&, stress::GameHarness&)> inject;
};

// Enter starts a level 1 game with gravity every 1000 ms. After 2500 ms two ticks have passed, at
// 1000 and 2000, and the next is due at 3000, so callers begin halfway between ticks.
void StartPlaying(stress::GameHarness& h) {
    ASSERT_FALSE(h.Apply({EventKind::Key, fw::VK_RETURN}));
    ASSERT_FALSE(h.Apply({EventKind::Advance, 2500}));
}

TEST(StressHarness, CheckerCatchesEachInjectedFault) {
    const InjectedFault faults[] = {
        {"board value 2", "board-values", [](TForm1&, auto&) { game.cellAt(3, 20) = 2; }},
        {"occupied white cell", "board-colours", [](TForm1&, auto&) { game.cellAt(1, 20) = 1; }},
        {"colour left on an empty cell", "board-colours",
         [](TForm1&, auto&) { game.colorAt(10, 1) = kTetriminoes[0].color; }},
        {"write before the state", "guards", [](TForm1&, auto&) { *stress::GuardByte(-3) = 0; }},
        {"write after the state", "guards", [](TForm1&, auto&) { *stress::GuardByte(1) = 0; }},
        {"turn without type", "type-turn", [](TForm1&, auto&) { game.ttmTurn = 0; }},
        {"flag holding 2", "flags", [](TForm1&, auto&) { game.ttmFree = 2; }},
        {"background 255", "background", [](TForm1&, auto&) { game.bgBlue = 255; }},
        {"lock delay half started", "lock-delay-pair",
         [](TForm1& f, auto&) { f.ttm_move->SetEnabled(true); }},
        {"timer running in pause", "idle-timers",
         [](TForm1& f, auto& h) {
             // The pause has to come first: gravity may run in play, so switching it on is a fault
             // only once the game is paused.
             h.App().DispatchKey(fw::VK_ESCAPE);
             f.ttm_fall->SetEnabled(true);
         }},
        {"gravity stopped in play", "gravity",
         [](TForm1& f, auto&) { f.ttm_fall->SetEnabled(false); }},
        {"levelLines at the goal", "counters", [](TForm1&, auto&) { game.levelLines = 4; }},
        {"totalLines falling", "total-lines",
         [](TForm1& f, auto& h) {
             // Level 3 is set first and announced as a new game, so the passing Check takes its
             // total as the one to compare with. Level, goal, total and intervals then drop to
             // level 2 together and agree with one another, leaving a total lower than the one
             // seen before.
             h.SetLevelAndGarbage({3, 0, 0});
             h.Checker().NewGame();
             ASSERT_FALSE(h.Checker().Check());
             game.level = 2;
             game.levelGoal = stress::GoalAt(2);
             game.totalLines = stress::LinesBefore(2);
             f.ttm_fall->SetInterval(stress::GravityIntervalAt(2));
             f.ttm_move->SetInterval(stress::LockDelayIntervalAt(2));
         }},
        {"gravity interval of another level", "intervals",
         [](TForm1& f, auto&) { f.ttm_fall->SetInterval(750); }},
        {"stale panel", "panels", [](TForm1& f, auto&) { f.next_level->SetCaption("9"); }},
        {"tetrimino off the board", "falling",
         [](TForm1&, auto&) {
             game.ttmPos[2] = {11, 5};
         }},
        {"message over a running game", "message",
         [](TForm1& f, auto&) { f.printMessage("PAUSED", fw::taCenter, 17); }},
        {"tetrimino moved onto a locked cell", "overlap",
         [](TForm1&, auto&) {
             game.cellAt(1, 20) = 1;
             game.colorAt(1, 20) = kTetriminoes[0].color;
             const Cell onIt[4] = {{1, 20}, {2, 20}, {3, 20}, {4, 20}};
             std::copy(std::begin(onIt), std::end(onIt), game.ttmPos);
         }},
        {"game going on with a game-over cell occupied", "game-over",
         [](TForm1&, auto&) {
             // The shadow looks for overlaps before it looks at the game-over cells, so this
             // relies on the falling tetrimino having left (6, 1) during the two gravity ticks.
             game.cellAt(6, 1) = 1;
             game.colorAt(6, 1) = kTetriminoes[0].color;
         }},
        {"lock delay running after resuming a falling tetrimino", "lock-delay",
         [](TForm1& f, auto& h) {
             // No lock delay ran at the pause, so the shadow expects none after resuming. Both
             // timers are switched on because one alone would be caught as a half-started pair.
             ASSERT_FALSE(h.Apply({EventKind::Key, fw::VK_ESCAPE}));
             ASSERT_FALSE(h.Apply({EventKind::Key, fw::VK_ESCAPE}));
             f.ttm_move->SetEnabled(true);
             f.ttm_move_max->SetEnabled(true);
         }},
    };
    for (const InjectedFault& fault : faults) {
        SCOPED_TRACE(fault.name);
        // Declared inside the loop so that each harness is gone before the next is made; two may
        // not exist at once.
        stress::GameHarness h(7);
        StartPlaying(h);
        fault.inject(h.Form(), h);
        const auto v = h.Checker().Check();
        ASSERT_TRUE(v.has_value());
        EXPECT_EQ(v->invariant, fault.invariant) << v->ToString();
        // Put the guards back for the next harness.
        *stress::GuardByte(-3) = stress::kGuardPattern;
        *stress::GuardByte(1) = stress::kGuardPattern;
    }
}

TEST(StressHarness, ShadowCatchesALockDelayTickAtAnotherTimeThanTheRulesSay) {
    stress::GameHarness h(7);
    StartPlaying(h);
    // The extra millisecond sets the order of ticks. From 2501 ms a lock delay of 500 ms ends at
    // 3001, after the gravity tick at 3000; from 2500 both would fall due together.
    ASSERT_FALSE(h.Apply({EventKind::Advance, 1}));
    // More presses than the fall needs. Those refused by the floor start the lock delay, and keys
    // take no virtual time, so the clock stays at 2501 ms.
    for (int i = 0; i < 25; ++i) ASSERT_FALSE(h.Apply({EventKind::Key, fw::VK_DOWN}));
    ASSERT_TRUE(h.Form().ttm_move->Enabled()) << "not resting on the floor";
    // The gravity tick at 3000 ms restarts the lock delay; it ends at 3500 ms.
    ASSERT_FALSE(h.Apply({EventKind::Advance, 600}));
    // Restarted behind the rules' back, it would end at 3601 ms.
    h.Form().ttm_move->SetEnabled(false);
    h.Form().ttm_move->SetEnabled(true);
    // The clock goes from 3101 to 4101 ms. Nothing ticks at 3500, and the tick at 3601 is then
    // refused by the shadow's BeforeTick as later than its due time.
    const auto v = h.Apply({EventKind::Advance, 1000});
    ASSERT_TRUE(v.has_value());
    EXPECT_EQ(v->invariant, "lock-delay") << v->ToString();
}

TEST(StressHarness, TickChecksCatchPileUpAndTicksOutOfPlay) {
    stress::GameHarness h(7);
    StartPlaying(h);
    TForm1& f = h.Form();
    const std::int64_t now = h.Clock().nowUs();
    EXPECT_FALSE(h.Checker().BeforeTick(f.ttm_fall, now));
    // A second gravity tick at the very same instant stands for ticks that piled up.
    const auto twice = h.Checker().BeforeTick(f.ttm_fall, now);
    ASSERT_TRUE(twice.has_value());
    EXPECT_EQ(twice->invariant, "ticks");

    h.App().DispatchKey(fw::VK_ESCAPE);
    const auto paused = h.Checker().BeforeTick(f.ttm_fall, now + 1000);
    ASSERT_TRUE(paused.has_value());
    EXPECT_EQ(paused->invariant, "ticks");
}

// A fault planted in a tick handler is reported with the event that ran into it.
TEST(StressHarness, ReportsTheEventDuringWhichATickBrokeAnInvariant) {
    stress::GameHarness h(11);
    h.onTick = [](int timer) {
        if (timer == 0) game.cellAt(4, 4) = 7;
    };
    EXPECT_FALSE(h.Apply({EventKind::Key, fw::VK_RETURN}));
    // Stops 1 ms short of the first gravity tick, so the planted fault must be reported by the
    // next event and not by this one.
    EXPECT_FALSE(h.Apply({EventKind::Advance, 999}));
    const auto v = h.Apply({EventKind::Advance, 1});
    ASSERT_TRUE(v.has_value());
    EXPECT_EQ(v->invariant, "board-values");
    EXPECT_EQ(h.Covered().ticks[0], 1u);
}

TEST(StressHarness, ShrinkFindsTheEventsThatMatter) {
    // A made-up fault: Esc, later a gap of at least 100 ms, later Space.
    auto fails = [](const std::vector<Event>& ev) {
        // Counts how much of the sequence has been seen. Other events leave it unchanged, so
        // removing them keeps the list failing.
        int stage = 0;
        for (const Event& e : ev) {
            if (stage == 0 && e == Event{EventKind::Key, 27})
                stage = 1;
            else if (stage == 1 && e.kind == EventKind::Advance && e.value >= 100)
                stage = 2;
            else if (stage == 2 && e == Event{EventKind::Key, 32})
                return true;
        }
        return false;
    };
    std::vector<Event> events = stress::Generate(3, 5000);
    ASSERT_TRUE(fails(events));
    // Reaching exactly 100 needs values reduced as well as events removed: a gap of 99 no longer
    // fails.
    const auto shortest = stress::ShrinkWith(events, fails, std::chrono::seconds(60));
    ASSERT_EQ(shortest.size(), 3u) << stress::Format(shortest);
    EXPECT_EQ(shortest[0], (Event{EventKind::Key, 27}));
    EXPECT_EQ(shortest[1].kind, EventKind::Advance);
    EXPECT_EQ(shortest[1].value, 100u);  // the shortest gap that still fails
    EXPECT_EQ(shortest[2], (Event{EventKind::Key, 32}));
}

TEST(StressHarness, ShrinkByReplayKeepsARealBehaviour) {
    // Any list that clears a row, cut down by replaying candidates through the game.
    auto clears = [](const std::vector<Event>& ev) {
        stress::Coverage c;
        // The game seed stays 5 whichever seed made the list, so every candidate is played with
        // the same source of tetriminoes. A broken invariant is ignored here; cleared rows are
        // what counts.
        stress::Replay(5, ev, &c);
        return c.linesCleared > 0;
    };
    std::vector<Event> events;
    for (std::uint64_t seed = 1; seed < 100 && events.empty(); ++seed) {
        events = stress::Generate(seed, 2000);
        // Slow levels only, so that each replay is quick.
        for (Event& e : events) {
            if (e.kind != EventKind::Preset) continue;
            stress::PresetParams p = stress::PresetParams::Unpack(e.value);
            // Maps any level from 0 up into 1 to 4: level 13 becomes 1 + 13 % 4 = 2, and level 4
            // becomes 1.
            p.level = 1 + p.level % 4;
            e.value = p.Pack();
        }
        // An emptied list keeps the loop going to the next seed; the first list that clears a row
        // ends it.
        if (!clears(events)) events.clear();
    }
    ASSERT_FALSE(events.empty()) << "no seed clears a row within 2000 events";
    const auto shortest = stress::ShrinkWith(events, clears, std::chrono::seconds(60));
    EXPECT_TRUE(clears(shortest));
    EXPECT_LE(shortest.size(), 20u) << stress::Format(shortest);
}

TEST(StressHarness, EventTextAndFuzzBytesRoundTrip) {
    const std::vector<Event> events = stress::Generate(99, 2000);
    EXPECT_EQ(stress::Parse(stress::Format(events)), events);
    const std::vector<std::uint8_t> bytes = stress::Encode(1234, events);
    const stress::Decoded d = stress::Decode(bytes.data(), bytes.size(), events.size(), ~0ull);
    EXPECT_EQ(d.seed, 1234u);
    EXPECT_EQ(d.events, events);
    // One unreadable event rejects the whole text, rather than yielding the K13 before it.
    EXPECT_FALSE(stress::Parse("K13 X5").has_value());
}

TEST(StressHarness, SmallPicturesLeaveTheLayoutAndTheGameAsTheyAre) {
    const std::vector<Event> events = stress::Generate(21, 3000);
    stress::Coverage small;
    stress::Coverage full;
    ASSERT_FALSE(stress::Replay(21, events, &small, stress::Pictures::Small));
    ASSERT_FALSE(stress::Replay(21, events, &full, stress::Pictures::FullSize));
    // Seed and events are the same in both replays, so a difference in these counts could come
    // only from the picture size.
    EXPECT_EQ(small.ticks[0], full.ticks[0]);
    EXPECT_EQ(small.linesCleared, full.linesCleared);
    EXPECT_EQ(small.gameOvers, full.gameOvers);

    stress::GameHarness h(1);
    // The control keeps its full width for layout while the picture behind it is one pixel wide.
    EXPECT_EQ(h.Form().matrix->Width(), 256);
    EXPECT_EQ(h.Form().matrix->Canvas().Picture().Width(), 1);
}

}  // namespace
