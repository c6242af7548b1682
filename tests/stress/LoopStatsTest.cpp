// The measurements the message loop keeps for the loop benchmark: the first present and the
// time from a key event's timestamp to the present that shows its effect.
#include <gtest/gtest.h>

#include <memory>

#include "framework/Application.h"
#include "framework/Keys.h"
#include "platforms/headless/HeadlessGame.h"
#include "rules/GameState.h"
#include "ui/Unit1.h"

namespace {

// Moves on by a fixed step each time it is read, so that the loop's waits come to an end.
class SteppingClock final : public fw::Clock {
  public:
    explicit SteppingClock(std::int64_t stepUs) : stepUs_(stepUs) {}
    std::int64_t nowUs() const override { return now_ += stepUs_; }
    std::uint64_t seed() const override { return 1; }

  private:
    std::int64_t stepUs_;
    mutable std::int64_t now_ = 0;
};

// The game created on the headless backend, on a clock that steps each time it is read.
struct LoopRun {
    SteppingClock clock{250};
    HeadlessGame session{CreatedOn(clock)};
    fw::Application* app = &session.App();
    fw::HeadlessBackend* backend = session.Headless();

    static HeadlessGame::Options CreatedOn(fw::Clock& clock) {
        HeadlessGame::Options o;
        o.upTo = HeadlessGame::Stage::Created;
        o.clock = &clock;
        return o;
    }
    void Key(std::uint16_t vk, std::int64_t timestampUs) {
        backend->Push({fw::InputEvent::Kind::KeyDown, vk, timestampUs});
    }
    void Pad(fw::InputEvent::Kind kind, fw::PadButton button, std::int64_t timestampUs) {
        fw::InputEvent ev{kind, 0, timestampUs};
        ev.button = button;
        backend->Push(ev);
    }
};

TEST(LoopStats, KeysThatChangeTheWindowAreTimedToThePresentThatShowsThem) {
    LoopRun run;
    // F1 shows the help; an unrelated key changes nothing and is not timed; F1 again.
    run.Key(fw::VK_F1, 1000);
    run.Key('A', 2000);
    run.Key(fw::VK_F1, 3000);
    run.app->Run();  // the headless backend ends the loop once its queue is empty
    const auto& st = run.app->GetStats();
    EXPECT_EQ(st.keysDelivered, 3u);
    ASSERT_GE(st.firstPresentUs, 0);
    // Both F1 presses reached the screen in one frame at most a frame period later (60 Hz),
    // so one latency is measured, from the older key's timestamp.
    ASSERT_EQ(st.keysMeasured, 1u);
    EXPECT_GT(st.keyLatencyUs[0], 0);
    EXPECT_LE(st.keyLatencyUs[0], 1'000'000 / 60 + 2000);
    EXPECT_EQ(st.framesPresented, 2u);
    EXPECT_GT(st.presentTotalUs, 0);
}

TEST(LoopStats, ControllerPressesThatChangeTheWindowAreTimedAsKeysAre) {
    LoopRun run;
    using Kind = fw::InputEvent::Kind;
    // Back shows the help as it is let go; the guide button changes nothing and is not timed.
    run.Pad(Kind::PadButtonDown, fw::PadButton::Guide, 1000);
    run.Pad(Kind::PadButtonUp, fw::PadButton::Guide, 1500);
    run.Pad(Kind::PadButtonDown, fw::PadButton::Back, 2000);
    run.Pad(Kind::PadButtonUp, fw::PadButton::Back, 3000);
    run.app->Run();
    const auto& st = run.app->GetStats();
    ASSERT_EQ(st.padsMeasured, 1u);
    EXPECT_EQ(st.keysMeasured, 0u);
    EXPECT_GT(st.padLatencyUs[0], 0);
    EXPECT_LE(st.padLatencyUs[0], 1'000'000 / 60 + 2000);
    EXPECT_EQ(game.helpShown, 1);
}

TEST(LoopStats, KeysWithoutATimestampAreNotTimed) {
    LoopRun run;
    run.Key(fw::VK_F1, 0);
    run.app->Run();
    EXPECT_EQ(run.app->GetStats().keysMeasured, 0u);
    EXPECT_EQ(run.app->GetStats().keysDelivered, 1u);
}

}  // namespace
