#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "framework/Clock.h"
#include "framework/TTimer.h"
#include "framework/TimerService.h"
#include "platforms/web/WakePlan.h"

namespace {

// A page's timer on a manual clock: a delayed wake arrives `lateUs` after the whole
// milliseconds asked for, an immediate one after `immediateUs`.
struct Browser {
    std::int64_t lateUs;
    std::int64_t immediateUs = 40;
};

struct Outcome {
    int ticks = 0;
    int immediateWakes = 0;
};

// One second of a timer of `intervalMs` driven by the plan's wakes (and the wake that delivers
// the tick due at its end).
Outcome RunOneSecond(const Browser& browser, std::uint32_t intervalMs, fw::WakePlan& plan) {
    fw::ManualClock clock;
    fw::TimerService service(clock);
    fw::TTimer timer(service);
    Outcome run;
    timer.SetInterval(intervalMs);
    timer.OnTimer = [&](fw::TObject*) { ++run.ticks; };
    timer.SetEnabled(true);
    const std::int64_t endUs = 1'000'000;
    while (true) {
        const int delayMs = plan.DelayMs(clock.nowUs(), *service.nextDueUs());
        if (delayMs == 0) ++run.immediateWakes;
        clock.setUs(clock.nowUs() +
                    (delayMs == 0 ? browser.immediateUs : delayMs * 1000 + browser.lateUs));
        if (clock.nowUs() > endUs + 1000) return run;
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

}  // namespace
