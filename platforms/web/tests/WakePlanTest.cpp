#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "framework/Clock.h"
#include "framework/TTimer.h"
#include "framework/TimerService.h"
#include "platforms/web/WakePlan.h"

namespace {

// A page's timer on a manual clock: a delayed wake arrives `lateUs` after the whole
// milliseconds asked for, an immediate one after `immediateUs`. A coarse clock shows the page
// only the whole milliseconds gone by, as Firefox's and WebKit's do on a page that is not
// isolated from other origins.
struct Browser {
    std::int64_t lateUs;
    std::int64_t immediateUs = 40;
    bool coarse = false;
};

struct Outcome {
    int ticks = 0;
    int immediateWakes = 0;
};

// One second of a timer of `intervalMs` driven by the plan's wakes (and the wake that delivers
// the tick due at its end). `interruptEveryUs`, where set, runs something else on the page that
// often (a frame): the plan is asked again without a wake of its own.
Outcome RunOneSecond(const Browser& browser, std::uint32_t intervalMs, fw::WakePlan& plan,
                     std::int64_t interruptEveryUs = 0) {
    fw::ManualClock clock;
    fw::TimerService service(clock);
    fw::TTimer timer(service);
    Outcome run;
    std::int64_t realUs = 0;
    const auto show = [&] { clock.setUs(browser.coarse ? realUs / 1000 * 1000 : realUs); };
    timer.SetInterval(intervalMs);
    timer.OnTimer = [&](fw::TObject*) { ++run.ticks; };
    timer.SetEnabled(true);
    const std::int64_t endUs = 1'000'000;
    std::int64_t nextInterruptUs = interruptEveryUs;
    while (true) {
        const int delayMs = plan.DelayMs(clock.nowUs(), *service.nextDueUs());
        if (delayMs == 0) ++run.immediateWakes;
        const std::int64_t wakeUs =
            realUs + (delayMs == 0 ? browser.immediateUs : delayMs * 1000 + browser.lateUs);
        if (interruptEveryUs > 0 && nextInterruptUs < wakeUs) {
            // The page's other task runs first and asks for the next wake itself.
            realUs = nextInterruptUs;
            nextInterruptUs += interruptEveryUs;
            show();
            service.fireDue();
            continue;
        }
        realUs = wakeUs;
        if (realUs > endUs + 1000) return run;
        show();
        plan.Woke(clock.nowUs());
        service.fireDue();
    }
}

TEST(WakePlanTest, AOneMillisecondTimerKeepsItsBeatWhateverTheBrowsersLateness) {
    for (const std::int64_t lateUs : {0, 100, 300, 500, 700}) {
        SCOPED_TRACE("delayed wakes " + std::to_string(lateUs) + " us late");
        fw::WakePlan plan;
        const Browser browser{lateUs};
        const Outcome run = RunOneSecond(browser, 1, plan);
        EXPECT_GE(run.ticks, 995);
        // Immediate wakes only close the gap to a tick; they do not fill the second.
        EXPECT_LT(run.immediateWakes * browser.immediateUs, 500'000);
    }
}

TEST(WakePlanTest, ASlowTimerWaitsInDelayedWakesAndSpendsAlmostNothingOnImmediateOnes) {
    fw::WakePlan plan;
    const Browser browser{300};
    const Outcome run = RunOneSecond(browser, 100, plan);
    EXPECT_EQ(run.ticks, 10);
    EXPECT_LT(run.immediateWakes * browser.immediateUs, 10'000);
}

// A hidden tab runs delayed wakes about once a second. Those wakes say nothing of the browser's
// scheduling and must not turn the plan to immediate wakes, which are not held back there.
TEST(WakePlanTest, ThrottledWakesDoNotTurnThePlanIntoABusyLoop) {
    fw::WakePlan plan;
    RunOneSecond(Browser{300}, 1, plan);
    const std::int64_t learned = plan.LatenessUs();
    const Outcome hidden = RunOneSecond(Browser{999'000}, 1, plan);
    EXPECT_EQ(plan.LatenessUs(), learned);
    EXPECT_LE(hidden.ticks, 2);
    EXPECT_LE(hidden.immediateWakes, 30);
}

// On a clock that steps in whole milliseconds the lateness of one wake cannot be seen. A 1 ms
// timer still keeps its beat, without spending the second in immediate wakes.
TEST(WakePlanTest, AOneMillisecondTimerKeepsItsBeatOnAClockOfWholeMilliseconds) {
    for (const std::int64_t lateUs : {0, 100, 170, 300, 500}) {
        SCOPED_TRACE("delayed wakes " + std::to_string(lateUs) + " us late");
        fw::WakePlan plan;
        const Browser browser{lateUs, 20, true};
        RunOneSecond(browser, 1, plan);  // the plan learns how long its runs may be
        const Outcome run = RunOneSecond(browser, 1, plan);
        EXPECT_TRUE(plan.CoarseClock());
        EXPECT_GE(run.ticks, 970);
        EXPECT_LT(run.immediateWakes * browser.immediateUs, 500'000);
        // The frames of a display, each a millisecond of other work, cost about a tick each.
        const Outcome framed = RunOneSecond(browser, 1, plan, 16'667);
        EXPECT_GE(framed.ticks, 900);
    }
}

// Slower timers on the same clock lose nothing to lateness and wait in delayed wakes.
TEST(WakePlanTest, SlowerTimersOnAClockOfWholeMillisecondsWaitInDelayedWakes) {
    for (const std::uint32_t intervalMs : {2u, 10u, 100u}) {
        SCOPED_TRACE("a timer of " + std::to_string(intervalMs) + " ms");
        fw::WakePlan plan;
        const Browser browser{300, 20, true};
        const Outcome run = RunOneSecond(browser, intervalMs, plan);
        EXPECT_GE(run.ticks, static_cast<int>(1000 / intervalMs) - 1);
        EXPECT_LT(run.immediateWakes * browser.immediateUs, 150'000);
    }
}

TEST(WakePlanTest, ThrottledWakesOnAClockOfWholeMillisecondsSpinNoMoreThanToTheNextStep) {
    fw::WakePlan plan;
    RunOneSecond(Browser{170, 20, true}, 1, plan);
    const Browser hidden{999'000, 20, true};
    const Outcome run = RunOneSecond(hidden, 1, plan);
    EXPECT_LE(run.ticks, 2);
    // At most a millisecond of immediate wakes for each throttled one.
    EXPECT_LE(run.immediateWakes * hidden.immediateUs, 2 * 1000 + 200);
}

}  // namespace
