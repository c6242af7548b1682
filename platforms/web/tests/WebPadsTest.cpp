/*
 * Checks how changes in a controller's state become input events. StandardPadChanges is handed the
 * state before and the state after and appends the difference to a list, while WebPads remembers
 * each pad between calls, so its tests depend on the order in which Added, Polled and Removed are
 * called. Read reduces the events to Seen values, which are compared with the expected list in
 * order. The output list is only ever appended to, so a test clears it between steps.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "framework/Backend.h"
#include "platforms/web/WebPads.h"

namespace {

using fw::InputEvent;
using fw::PadAxis;
using fw::PadButton;
using fw::StandardPadState;
using Kind = InputEvent::Kind;

// One event as a test reads it: its kind and, by kind, its button or axis and value.
struct Seen {
    Kind kind;
    PadButton button = PadButton::DpadUp;
    PadAxis axis = PadAxis::LeftX;
    float value = 0;
    // Compares just the fields that mean something for the kind, so two PadAdded events match
    // whatever their button or axis holds. Axis values must be exactly equal: they are expected to
    // arrive unrounded.
    bool operator==(const Seen& o) const {
        if (kind != o.kind) return false;
        if (kind == Kind::PadButtonDown || kind == Kind::PadButtonUp) return button == o.button;
        if (kind == Kind::PadAxisMoved) return axis == o.axis && value == o.value;
        return true;
    }
};

// EXPECT_EQ, since the ASSERT forms return without a value and so cannot stand in a function that
// returns one.
std::vector<Seen> Read(const std::vector<InputEvent>& events, int pad) {
    std::vector<Seen> seen;
    for (const InputEvent& ev : events) {
        EXPECT_EQ(ev.pad, pad);
        seen.push_back({ev.kind, ev.button, ev.axis, ev.value});
    }
    return seen;
}

Seen Down(PadButton b) {
    return {Kind::PadButtonDown, b};
}
Seen Up(PadButton b) {
    return {Kind::PadButtonUp, b};
}
// DpadUp merely fills the button's place; the comparison ignores it for an axis.
Seen Axis(PadAxis a, float v) {
    return {Kind::PadAxisMoved, PadButton::DpadUp, a, v};
}

std::uint32_t Bit(int index) {
    return 1u << index;
}

TEST(WebPadsTest, EachStandardButtonIsItsPositionAndTheRestCommandNothing) {
    struct Case {
        int index;
        bool reported;
        PadButton button;
    };
    const Case cases[] = {
        {0, true, PadButton::South},        {1, true, PadButton::East},
        {2, true, PadButton::West},         {3, true, PadButton::North},
        {4, true, PadButton::LeftShoulder}, {5, true, PadButton::RightShoulder},
        {6, false, PadButton::DpadUp},      {7, false, PadButton::DpadUp},
        {8, true, PadButton::Back},         {9, true, PadButton::Start},
        {10, false, PadButton::DpadUp},     {11, false, PadButton::DpadUp},
        {12, true, PadButton::DpadUp},      {13, true, PadButton::DpadDown},
        {14, true, PadButton::DpadLeft},    {15, true, PadButton::DpadRight},
        {16, true, PadButton::Guide},
    };
    for (const Case& c : cases) {
        std::vector<InputEvent> down, up;
        // The same bit is tried both ways: from an empty state to held gives the press, from held
        // to empty the release.
        fw::StandardPadChanges(2, {}, {Bit(c.index)}, 7, down);
        fw::StandardPadChanges(2, {Bit(c.index)}, {}, 7, up);
        // In these rows DpadUp is a filler that is never compared.
        if (!c.reported) {
            EXPECT_TRUE(down.empty() && up.empty()) << "button " << c.index;
            continue;
        }
        EXPECT_EQ(Read(down, 2), std::vector<Seen>{Down(c.button)}) << "button " << c.index;
        EXPECT_EQ(Read(up, 2), std::vector<Seen>{Up(c.button)}) << "button " << c.index;
        // Stops the test if the list is empty, as the failed EXPECT above would not, before
        // down[0] is read.
        ASSERT_EQ(down.size(), 1u);
        EXPECT_EQ(down[0].timestampUs, 7);
    }
}

TEST(WebPadsTest, OnePollLetsGoBeforeItPressesAndGivesBackBeforeStart) {
    std::vector<InputEvent> out;
    // Button 14 is released first although 8 and 9 have lower indices; the presses then follow by
    // index: 8, 9, 15.
    fw::StandardPadChanges(0, {Bit(14)}, {Bit(9) | Bit(8) | Bit(15)}, 0, out);
    EXPECT_EQ(Read(out, 0),
              (std::vector<Seen>{Up(PadButton::DpadLeft), Down(PadButton::Back),
                                 Down(PadButton::Start), Down(PadButton::DpadRight)}));
}

TEST(WebPadsTest, StickMovesByStepsWithDriftAddingUpAndRestAlwaysReported) {
    fw::WebPads pads;
    std::vector<InputEvent> out;
    pads.Added(1, {}, 0, out);
    out.clear();
    // Steps: under 1/128 nothing; a drift of small steps reported once it adds up to one.
    struct Poll {
        float x;
        float y;
        std::vector<Seen> seen;
    };
    const Poll polls[] = {
        {0.004f, 0, {}},
        {0.006f, 0, {}},
        {0.009f, 0, {Axis(PadAxis::LeftX, 0.009f)}},
        // Both axes in one poll: the one that ends farther from rest first.
        {0.5f, -0.75f, {Axis(PadAxis::LeftY, -0.75f), Axis(PadAxis::LeftX, 0.5f)}},
        {0.5f, -0.749f, {}},
        {0, 0, {Axis(PadAxis::LeftX, 0), Axis(PadAxis::LeftY, 0)}},
        {0, 0, {}},
    };
    // The pad's state carries over from row to row. Each change is measured from the last value
    // reported, not the last polled: 0.009 is only 0.003 from 0.006, but more than 1/128 (about
    // 0.0078) from the reported 0. When both axes end at 0 neither is farther from rest, and LeftX
    // comes first.
    for (const Poll& p : polls) {
        out.clear();
        pads.Polled(1, {0, p.x, p.y}, 0, out);
        EXPECT_EQ(Read(out, 1), p.seen) << "at " << p.x << ", " << p.y;
    }
}

TEST(WebPadsTest, APadComesWithWhatItHoldsAndGoesOnceAndOnlyKnownPadsReport) {
    fw::WebPads pads;
    std::vector<InputEvent> out;
    pads.Polled(3, {Bit(0)}, 0, out);
    EXPECT_TRUE(out.empty()) << "a pad the page never added reported";
    // Shown by its first press: added, then the press and the stick where it stands.
    pads.Added(3, {Bit(9), 0.25f, 0}, 0, out);
    EXPECT_EQ(
        Read(out, 3),
        (std::vector<Seen>{{Kind::PadAdded}, Down(PadButton::Start), Axis(PadAxis::LeftX, 0.25f)}));
    out.clear();
    pads.Polled(3, {Bit(9), 0.25f, 0}, 0, out);
    EXPECT_TRUE(out.empty()) << "an unchanged poll reported";
    // The same index added again without its removal: the old pad goes first.
    pads.Added(3, {}, 0, out);
    // Start was held and the stick off centre, yet neither a release nor a return to 0 is
    // expected: PadRemoved stands for both.
    EXPECT_EQ(Read(out, 3), (std::vector<Seen>{{Kind::PadRemoved}, {Kind::PadAdded}}));
    out.clear();
    // Both removals write to one list, so the single expected event shows that the second adds
    // nothing.
    pads.Removed(3, 0, out);
    pads.Removed(3, 0, out);
    EXPECT_EQ(Read(out, 3), std::vector<Seen>{{Kind::PadRemoved}});
}

}  // namespace
