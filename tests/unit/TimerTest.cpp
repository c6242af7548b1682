/*
 * Checks when fw::TTimer fires. The helper timer() makes a stopped timer whose handler records its
 * name and the time. Tests then move the manual clock in one of two ways: app.AdvanceMs serves the
 * ticks at their moments on the way, while clock.setUs followed by app.ProcessTimers jumps ahead,
 * so that overdue ticks meet in a single pass.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "framework/Application.h"
#include "framework/TTimer.h"
#include "platforms/headless/HeadlessBackend.h"

namespace {

// Timers on the manual clock, recording every tick as "name@ms".
class TimerTest : public ::testing::Test {
  protected:
    TimerTest() : app(std::make_unique<fw::HeadlessBackend>(), clock) {}

    fw::TTimer& timer(const std::string& name, std::uint32_t interval) {
        // The vector holds pointers, so the returned reference stays valid when more timers are
        // added.
        timers.push_back(std::make_unique<fw::TTimer>(app.Timers()));
        fw::TTimer& t = *timers.back();
        t.SetInterval(interval);
        // name is copied, as the handler outlives the argument.
        t.OnTimer = [this, name](fw::TObject*) {
            ticks.push_back(name + "@" + std::to_string(clock.nowUs() / 1000));
        };
        return t;
    }

    fw::ManualClock clock;
    fw::Application app;
    // Declared after app, so the timers are destroyed before the app whose Timers() they were made
    // with.
    std::vector<std::unique_ptr<fw::TTimer>> timers;
    std::vector<std::string> ticks;
};

using Ticks = std::vector<std::string>;

TEST_F(TimerTest, FiresOncePerIntervalFromItsStart) {
    fw::TTimer& t = timer("a", 500);
    app.AdvanceMs(100);
    t.SetEnabled(true);
    app.AdvanceMs(1500);
    EXPECT_EQ(ticks, (Ticks{"a@600", "a@1100", "a@1600"}));
}

TEST_F(TimerTest, StartingARunningTimerKeepsItsCountdown) {
    fw::TTimer& t = timer("max", 2000);
    t.SetEnabled(true);
    app.AdvanceMs(1500);
    // No restart, which would move the tick to 3500.
    t.SetEnabled(true);
    app.AdvanceMs(600);
    EXPECT_EQ(ticks, (Ticks{"max@2000"}));
}

TEST_F(TimerTest, RestartBeginsAFreshCountdown) {
    fw::TTimer& t = timer("move", 500);
    t.SetEnabled(true);
    app.AdvanceMs(300);
    // Switching off and on again restarts the count: 300 + 500 = 800.
    t.SetEnabled(false);
    t.SetEnabled(true);
    app.AdvanceMs(600);
    EXPECT_EQ(ticks, (Ticks{"move@800"}));
}

TEST_F(TimerTest, StoppedTimerNeverFires) {
    fw::TTimer& t = timer("a", 100);
    t.SetEnabled(true);
    app.AdvanceMs(50);
    t.SetEnabled(false);
    app.AdvanceMs(1000);
    EXPECT_TRUE(ticks.empty());
}

TEST_F(TimerTest, TimerStoppedByAnEarlierHandlerDeliversNoPendingTick) {
    fw::TTimer& first = timer("first", 100);
    fw::TTimer& second = timer("second", 100);
    first.OnTimer = [&](fw::TObject*) {
        ticks.push_back("first");
        second.SetEnabled(false);
    };
    first.SetEnabled(true);
    second.SetEnabled(true);
    clock.setUs(100'000);  // both due in the same pass
    app.ProcessTimers();
    EXPECT_EQ(ticks, (Ticks{"first"}));
}

TEST_F(TimerTest, StartedAndStoppedWithinAHandlerDeliversNothing) {
    fw::TTimer& other = timer("other", 1);
    fw::TTimer& t = timer("t", 10);
    t.OnTimer = [&](fw::TObject*) {
        other.SetEnabled(true);
        // other would be due 1 ms later if it were left running.
        other.SetEnabled(false);
    };
    t.SetEnabled(true);
    app.AdvanceMs(100);
    EXPECT_TRUE(ticks.empty());
}

TEST_F(TimerTest, LateTicksAreNotMadeUp) {
    fw::TTimer& t = timer("a", 10);
    t.SetEnabled(true);
    clock.setUs(95'000);  // nine periods passed without the loop running
    // The first pass delivers a single tick for the nine missed periods, and the second adds none.
    app.ProcessTimers();
    app.ProcessTimers();
    EXPECT_EQ(ticks, (Ticks{"a@95"}));
    app.AdvanceMs(5);  // keeps its phase: next at 100
    EXPECT_EQ(ticks, (Ticks{"a@95", "a@100"}));
}

TEST_F(TimerTest, DueTicksArriveInTimeOrderAndOneMillisecondIsServed) {
    fw::TTimer& slow = timer("slow", 3);
    fw::TTimer& fast = timer("fast", 1);
    slow.SetEnabled(true);
    fast.SetEnabled(true);
    app.AdvanceMs(3);
    // At 3 ms both are due, and slow goes first.
    EXPECT_EQ(ticks, (Ticks{"fast@1", "fast@2", "slow@3", "fast@3"}));
}

TEST_F(TimerTest, ChangingTheIntervalOfAStoppedTimerAppliesFromTheNextStart) {
    fw::TTimer& t = timer("a", 100);
    // Set before the start, so the first tick already comes at 250 and not at 100.
    t.SetInterval(250);
    t.SetEnabled(true);
    app.AdvanceMs(500);
    EXPECT_EQ(ticks, (Ticks{"a@250", "a@500"}));
}

}  // namespace
