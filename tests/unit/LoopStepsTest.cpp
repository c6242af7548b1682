#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "framework/Application.h"
#include "framework/TTimer.h"
#include "platforms/headless/HeadlessBackend.h"

namespace {

// The message loop's steps as a platform whose own event loop drives the program calls them
// (the browser): one Step per event or wake, a wake asked for at NextTickUs, a present when the
// display refreshes. A bare form on the headless backend and the manual clock.
class LoopStepsTest : public ::testing::Test {
  protected:
    LoopStepsTest() {
        auto owned = std::make_unique<fw::HeadlessBackend>();
        backend = owned.get();
        app = std::make_unique<fw::Application>(std::move(owned), clock);
        app->CreateForm(form);
        form->OnKeyDown = [this](fw::TObject*, std::uint16_t& key, fw::TShiftState) {
            log.push_back("key " + std::to_string(key) + "@" + std::to_string(Ms()));
        };
        app->Start();
    }

    fw::TTimer& Timer(std::uint32_t interval) {
        timer = std::make_unique<fw::TTimer>(app->Timers());
        timer->SetInterval(interval);
        timer->OnTimer = [this](fw::TObject*) { log.push_back("tick@" + std::to_string(Ms())); };
        timer->SetEnabled(true);
        return *timer;
    }

    long long Ms() const { return clock.nowUs() / 1000; }
    void At(long long ms) { clock.setUs(ms * 1000); }

    fw::ManualClock clock;
    fw::HeadlessBackend* backend = nullptr;
    std::unique_ptr<fw::Application> app;
    fw::TForm* form = nullptr;
    std::unique_ptr<fw::TTimer> timer;
    std::vector<std::string> log;
};

using Log = std::vector<std::string>;

// A wake before the tick is due delivers nothing; the wake at its time delivers it; a wake late
// by several periods delivers one tick, and the next is due on the timer's own beat.
TEST_F(LoopStepsTest, AWakeDeliversTheTicksDueAndTheNextWakeIsTheNextTick) {
    Timer(10);
    ASSERT_EQ(app->NextTickUs(), 10'000);
    At(9);
    app->Step(nullptr);
    EXPECT_TRUE(log.empty());
    At(10);
    app->Step(nullptr);
    EXPECT_EQ(log, (Log{"tick@10"}));
    EXPECT_EQ(app->NextTickUs(), 20'000);
    At(47);
    app->Step(nullptr);
    EXPECT_EQ(log, (Log{"tick@10", "tick@47"}));
    EXPECT_EQ(app->NextTickUs(), 50'000);
    timer->SetEnabled(false);
    EXPECT_EQ(app->NextTickUs(), std::nullopt);
}

// An event is handled first, then whatever tick has fallen due meanwhile, in the same step.
TEST_F(LoopStepsTest, AnEventStepHandlesTheEventThenTheDueTicks) {
    Timer(5);
    At(6);
    const fw::InputEvent key{fw::InputEvent::Kind::KeyDown, 13, 0};
    app->Step(&key);
    EXPECT_EQ(log, (Log{"key 13@6", "tick@6"}));
    const fw::InputEvent quit{fw::InputEvent::Kind::Quit};
    At(20);
    app->Step(&quit);
    EXPECT_TRUE(app->Terminated());
    EXPECT_EQ(log.size(), 2u) << "a step after the end delivered a tick";
}

// Frames: only when something changed, at most once per display refresh (60 Hz here); while a
// change waits for its frame the loop must wake for it, otherwise only for ticks.
TEST_F(LoopStepsTest, PresentsOnlyChangesAndAtMostOncePerRefresh) {
    const auto& stats = app->GetStats();
    EXPECT_TRUE(app->PresentIfDue());
    EXPECT_EQ(stats.framesPresented, 1u);
    EXPECT_FALSE(app->PresentIfDue()) << "presented a frame with nothing changed";
    EXPECT_EQ(app->NextWakeUs(), std::nullopt);

    form->SetColor(fw::clWhite);
    At(5);
    EXPECT_FALSE(app->PresentIfDue()) << "presented twice within one refresh";
    EXPECT_EQ(app->NextWakeUs(), 1'000'000 / 60);
    At(17);
    EXPECT_TRUE(app->PresentIfDue());
    EXPECT_EQ(stats.framesPresented, 2u);
    ASSERT_NE(backend->LastFrame(), nullptr);
    EXPECT_EQ(fw::ReadPixel(*backend->LastFrame(), 0, 0), fw::clWhite);

    Timer(100);
    EXPECT_EQ(app->NextWakeUs(), 117'000);
}

}  // namespace
