// XInput's slots turned into the framework's controller events: what comes, what goes, which
// button is which, and the stick with the screen's signs.
#include <gtest/gtest.h>

#include <deque>
#include <vector>

#include "framework/Backend.h"
#include "platforms/win32/XInputPads.h"

namespace {

using fw::InputEvent;
using fw::PadAxis;
using fw::PadButton;
using Kind = InputEvent::Kind;

// These are XInput's button masks, one bit each, so a test holds several buttons at once by
// joining them: kStart | kBack is 0x0030.
constexpr std::uint16_t kA = 0x1000, kB = 0x2000, kX = 0x4000, kY = 0x8000;
constexpr std::uint16_t kUp = 0x0001, kLeft = 0x0004, kStart = 0x0010, kBack = 0x0020;
constexpr std::uint16_t kLeftShoulder = 0x0100, kRightShoulder = 0x0200, kLeftThumb = 0x0040;

// With no arguments this is a connected pad at rest. The second field is 1 in every slot made
// here, so two such slots differ only in buttons and stick, and those alone must be enough to give
// events.
fw::XInputSlot Pad(std::uint16_t buttons = 0, std::int16_t x = 0, std::int16_t y = 0) {
    return fw::XInputSlot{true, 1, buttons, x, y};
}

// Compares two reads and returns the events in the order they were queued. The pad number 2 and
// the time 1234 are checked here on each event, so the tests need only look at kind, button, axis
// and value.
std::vector<InputEvent> Changes(const fw::XInputSlot& before, const fw::XInputSlot& after) {
    std::deque<InputEvent> out;
    fw::XInputChanges(2, before, after, 1234, out);
    for (const InputEvent& ev : out) {
        EXPECT_EQ(ev.pad, 2);
        EXPECT_EQ(ev.timestampUs, 1234);
    }
    return {out.begin(), out.end()};
}

TEST(XInputPads, EachButtonIsReportedByItsPlaceOnTheStandardLayout) {
    struct Case {
        std::uint16_t bit;
        PadButton button;
    };
    const Case cases[] = {
        {kA, PadButton::South},
        {kB, PadButton::East},
        {kX, PadButton::West},
        {kY, PadButton::North},
        {kUp, PadButton::DpadUp},
        {kLeft, PadButton::DpadLeft},
        {kStart, PadButton::Start},
        {kBack, PadButton::Back},
        {kLeftShoulder, PadButton::LeftShoulder},
        {kRightShoulder, PadButton::RightShoulder},
    };
    for (const Case& c : cases) {
        // Each bit is tried alone, from rest and back to rest, so one event must come each way: 0
        // to 0x1000 is South down, 0x1000 to 0 is South up.
        const auto down = Changes(Pad(), Pad(c.bit));
        // The size is asserted, not just expected: the test must stop before down[0] is read from
        // an empty vector.
        ASSERT_EQ(down.size(), 1u) << std::hex << c.bit;
        EXPECT_EQ(down[0].kind, Kind::PadButtonDown);
        EXPECT_EQ(down[0].button, c.button) << std::hex << c.bit;
        const auto up = Changes(Pad(c.bit), Pad());
        ASSERT_EQ(up.size(), 1u);
        EXPECT_EQ(up[0].kind, Kind::PadButtonUp);
        EXPECT_EQ(up[0].button, c.button);
    }
    EXPECT_TRUE(Changes(Pad(), Pad(kLeftThumb)).empty()) << "a thumb's press commands nothing";
}

TEST(XInputPads, APadThatComesIsAddedThenReportsWhatItHoldsAndOneThatGoesOnlyGoes) {
    // A default slot is one without a pad. The new pad is compared as if it had been at rest, so
    // the held Start and the stick pushed up follow PadAdded as events of their own, while X at 0
    // gives none.
    const auto came = Changes(fw::XInputSlot{}, Pad(kStart, 0, 32767));
    ASSERT_EQ(came.size(), 3u);
    EXPECT_EQ(came[0].kind, Kind::PadAdded);
    EXPECT_EQ(came[1].kind, Kind::PadButtonDown);
    EXPECT_EQ(came[1].button, PadButton::Start);
    EXPECT_EQ(came[2].kind, Kind::PadAxisMoved);
    EXPECT_EQ(came[2].axis, PadAxis::LeftY);
    EXPECT_FLOAT_EQ(came[2].value, -1.0f) << "XInput's up is the screen's negative";

    // The pad goes with two buttons held and the stick off centre, so a single event means that
    // none of the three is brought back to rest by an event.
    const auto went = Changes(Pad(kA | kLeft, 20000, 0), fw::XInputSlot{});
    ASSERT_EQ(went.size(), 1u) << "no release reported: the framework releases what it held";
    EXPECT_EQ(went[0].kind, Kind::PadRemoved);
    EXPECT_TRUE(Changes(fw::XInputSlot{}, fw::XInputSlot{}).empty());
}

// A read tells no order: what was let go comes first, and Back before Start, so that Back and
// Start pressed within one read are Back held with Start.
TEST(XInputPads, WithinOneReadReleasesComeFirstAndBackBeforeStart) {
    // Start's bit, 0x0010, lies below Back's, 0x0020: going through the bits from the lowest up
    // would give the wrong order.
    const auto chord = Changes(Pad(), Pad(kStart | kBack));
    ASSERT_EQ(chord.size(), 2u);
    EXPECT_EQ(chord[0].button, PadButton::Back);
    EXPECT_EQ(chord[1].button, PadButton::Start);

    // Here the button let go has the higher bit, 0x1000 against 0x0001, so neither can the release
    // come first by going up the bits.
    const auto swap = Changes(Pad(kA), Pad(kUp));
    ASSERT_EQ(swap.size(), 2u);
    EXPECT_EQ(swap[0].kind, Kind::PadButtonUp);
    EXPECT_EQ(swap[0].button, PadButton::South);
    EXPECT_EQ(swap[1].kind, Kind::PadButtonDown);
    EXPECT_EQ(swap[1].button, PadButton::DpadUp);
}

TEST(XInputPads, TheStickIsReportedWithTheScreensSignsInStepsAndAtRest) {
    struct Case {
        const char* what;
        std::int16_t fromX, fromY, toX, toY;
        std::vector<std::pair<PadAxis, float>> moves;
    };
    // The raw range is uneven, -32768 to 32767, yet both ends must come out as 1 in size. A move
    // from 1000 to 1100 is about 0.003 of the range and is dropped; the smaller one from 50 to 0
    // is reported, or the stick would seem to stay pushed. The axis that ends further out goes
    // first, 0.9 before 0.5, and X goes first when both are equal.
    const Case cases[] = {
        {"full left", 0, 0, -32768, 0, {{PadAxis::LeftX, -1.0f}}},
        {"full right", 0, 0, 32767, 0, {{PadAxis::LeftX, 1.0f}}},
        {"full down", 0, 0, 0, -32768, {{PadAxis::LeftY, 1.0f}}},
        {"a jitter below a step", 1000, 0, 1100, 0, {}},
        {"back to rest however small", 50, 0, 0, 0, {{PadAxis::LeftX, 0.0f}}},
        // clang-format off
        {"both axes at once, as far", 0, 0, 16384, 16384,
         {{PadAxis::LeftX, 0.5f}, {PadAxis::LeftY, -0.5f}}},
        {"a diagonal that ends nearer down: that axis first", 0, 0, 16384, -29491,
         {{PadAxis::LeftY, 0.9f}, {PadAxis::LeftX, 0.5f}}},
        // clang-format on
    };
    for (const Case& c : cases) {
        const auto events = Changes(Pad(0, c.fromX, c.fromY), Pad(0, c.toX, c.toY));
        // This also keeps the index within c.moves in the loop below.
        ASSERT_EQ(events.size(), c.moves.size()) << c.what;
        for (std::size_t i = 0; i < events.size(); ++i) {
            EXPECT_EQ(events[i].kind, Kind::PadAxisMoved) << c.what;
            EXPECT_EQ(events[i].axis, c.moves[i].first) << c.what;
            // 16384 / 32767 is 0.500015, not quite a half, so the values are compared with a small
            // tolerance.
            EXPECT_NEAR(events[i].value, c.moves[i].second, 0.001) << c.what;
        }
    }
}

}  // namespace
