/*
 * Plays scripts of key events against the filter and checks which key-downs count as commands and
 * when the filter makes key repeats of its own. In the first two tests each case gets a fresh
 * filter and its steps run in order; a step either feeds in an event or asks what has fallen due,
 * and carries the answer expected. Time reaches the filter as an argument in microseconds, while
 * the scripts are written in milliseconds. The last test calls the filter directly to cover a
 * repeat timing that is not set or is taken away.
 */
#include "framework/FocusKeyFilter.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace {

using fw::KeyDownSource;

// A script of what the platform reports, each key-down with whether it is a command, and at
// points in time the repeats of our own that have fallen due by then.
struct Step {
    // Until: the loop wakes at each due time up to `ms`; WakeLate: it wakes only at `ms`.
    enum Kind { Down, Up, Unfocus, Until, WakeLate } kind;
    int key = 0;                                  // Down, Up
    KeyDownSource source = KeyDownSource::Press;  // Down
    // False leaves the repeating to the filter: a press then starts repeats of ours, provided a
    // timing is set.
    bool desktopRepeats = true;                   // Down
    // The answer KeyDown must give for this step, not something passed to it.
    bool command = false;                         // Down
    // Counted from the start of the script and multiplied by 1000 on its way into the filter. Up
    // and Unfocus have no time because Released and FocusLost take none.
    std::int64_t ms = 0;                          // Down, Until, WakeLate: when
    // One entry for each repeat, in order, so {kCtrl, kCtrl} means two of them.
    std::vector<int> repeats = {};  // Until, WakeLate: our repeats due since the last step
};

Step Press(int key, std::int64_t ms, bool desktopRepeats = true) {
    return {Step::Down, key, KeyDownSource::Press, desktopRepeats, true, ms};
}
Step Repeat(int key, std::int64_t ms) {
    return {Step::Down, key, KeyDownSource::Repeat, true, true, ms};
}
// Passes desktopRepeats as false, the setting under which a press would start repeats of ours, so
// the cases also show that a report starts none.
Step Report(int key, std::int64_t ms) {
    return {Step::Down, key, KeyDownSource::FocusReport, false, false, ms};
}
Step Up(int key) {
    return {Step::Up, key};
}
Step Unfocus() {
    return {Step::Unfocus};
}
// The members between kind and ms are filled in only because the initialiser goes by position; the
// loops do not read them for this kind of step.
Step Until(std::int64_t ms, std::vector<int> repeats) {
    return {Step::Until, 0, KeyDownSource::Press, true, false, ms, std::move(repeats)};
}
Step WakeLate(std::int64_t ms, std::vector<int> repeats) {
    return {Step::WakeLate, 0, KeyDownSource::Press, true, false, ms, std::move(repeats)};
}

struct Case {
    const char* what;
    std::vector<Step> steps;
};

constexpr int kCtrl = 224;  // not repeated by the desktop
constexpr int kLeft = 80;
constexpr int kUp = 82;

// Our repeats in these cases: 500 ms delay, 40 ms interval.
TEST(FocusKeyFilterTest, EveryRealKeyDownIsACommandAndNothingTheFocusReports) {
    const Case cases[] = {
        {"a press and the desktop's repeats of it",
         {Press(kLeft, 0), Repeat(kLeft, 500), Repeat(kLeft, 540), Until(2000, {})}},
        {"a key held across the focus change: the report is none, the desktop's repeats are",
         {Report(kLeft, 0), Repeat(kLeft, 300), Repeat(kLeft, 340)}},
        {"a report of Ctrl presses nothing, and no repeats of ours follow it",
         {Report(kCtrl, 0), Until(3000, {})}},
        {"a press right after the reports counts, even of a reported key",
         {Report(kCtrl, 0), Press(kLeft, 0), Up(kCtrl), Press(kCtrl, 1, false)}},
        {"a press in the same burst as the focus counts; a report of it later does not",
         {Press(kLeft, 0), Report(kLeft, 0), Repeat(kLeft, 500)}},
    };
    // This loop plays Down, Until and Up steps; cases that need Unfocus or WakeLate belong in the
    // next test.
    for (const Case& c : cases) {
        fw::FocusKeyFilter filter;
        filter.SetRepeatTiming(500'000, 40'000);
        int n = 0;
        for (const Step& s : c.steps) {
            ++n;
            if (s.kind == Step::Down) {
                EXPECT_EQ(filter.KeyDown(s.key, s.source, s.desktopRepeats, s.ms * 1000), s.command)
                    << c.what << ", step " << n;
            } else if (s.kind == Step::Until) {
                // No repeat may even be pending, whatever the time of the step, and asking for one
                // at that time must give nothing either.
                EXPECT_EQ(filter.RepeatDueUs(), std::nullopt) << c.what << ", step " << n;
                EXPECT_EQ(filter.TakeRepeat(s.ms * 1000), std::nullopt) << c.what;
            } else if (s.kind == Step::Up) {
                filter.Released(s.key);
            }
        }
    }
}

// Keys the desktop does not repeat are repeated by the filter: only the latest pressed, from
// its press, at the delay and interval, until released, another press or the focus goes.
TEST(FocusKeyFilterTest, RepeatsOfItsOwnFollowOnlyAPressSeenHere) {
    // With a press at 0, repeats fall due at 500, 540, 580 and 620 ms, so Until(619) after
    // Until(539) collects those of 540 and 580. A press at 10 has its first at 510. A report at
    // 100 does not move the count: 500 and 540 stay due.
    const Case cases[] = {
        {"Ctrl held: repeats after the delay, then every interval",
         {Press(kCtrl, 0, false), Until(499, {}), Until(500, {kCtrl}), Until(539, {}),
          Until(619, {kCtrl, kCtrl}), Up(kCtrl), Until(5000, {})}},
        {"a key the desktop repeats gets none of ours", {Press(kUp, 0), Until(5000, {})}},
        {"another press ends them; the release of that one does not bring them back",
         {Press(kCtrl, 0, false), Until(540, {kCtrl, kCtrl}), Press(kLeft, 550), Up(kLeft),
          Until(5000, {})}},
        {"releasing another key leaves them running",
         {Press(kLeft, 0), Press(kCtrl, 10, false), Up(kLeft), Until(510, {kCtrl})}},
        {"the focus going ends them", {Press(kCtrl, 0, false), Unfocus(), Until(5000, {})}},
        {"a report of a key while ours repeat changes nothing",
         {Press(kCtrl, 0, false), Report(kCtrl, 100), Until(540, {kCtrl, kCtrl})}},
        {"a stall longer than an interval gives one repeat, not a burst",
         {Press(kCtrl, 0, false), WakeLate(900, {kCtrl}), Until(939, {}), Until(940, {kCtrl})}},
    };
    for (const Case& c : cases) {
        fw::FocusKeyFilter filter;
        filter.SetRepeatTiming(500'000, 40'000);
        int n = 0;
        for (const Step& s : c.steps) {
            ++n;
            switch (s.kind) {
                case Step::Down:
                    EXPECT_EQ(filter.KeyDown(s.key, s.source, s.desktopRepeats, s.ms * 1000),
                              s.command)
                        << c.what << ", step " << n;
                    break;
                case Step::Up:
                    filter.Released(s.key);
                    break;
                case Step::Unfocus:
                    filter.FocusLost();
                    break;
                case Step::Until:
                case Step::WakeLate: {
                    std::vector<int> got;
                    // Asked anew on each turn, because taking a repeat moves the due time; when
                    // none is pending the optional is empty and the loop ends.
                    while (const auto due = filter.RepeatDueUs()) {
                        // A repeat due exactly at `ms` still belongs to this step: Until(500) gets
                        // one, Until(499) none.
                        if (*due > s.ms * 1000) break;
                        // Until takes each repeat at its own due time, WakeLate at the late time.
                        // With one due at 500 and a wake at 900, a single repeat comes out and the
                        // next is due at 940, so the loop stops there.
                        const auto key =
                            filter.TakeRepeat(s.kind == Step::Until ? *due : s.ms * 1000);
                        // A due time that yields no key would otherwise keep this loop going for
                        // ever.
                        if (!key) break;
                        got.push_back(*key);
                        // One repeat too many already fails the comparison below, and stopping
                        // here keeps an endless run of them from hanging the test.
                        if (got.size() > s.repeats.size()) break;
                    }
                    EXPECT_EQ(got, s.repeats) << c.what << ", step " << n;
                    break;
                }
            }
        }
    }
}

TEST(FocusKeyFilterTest, MakesNoRepeatsWithoutATiming) {
    fw::FocusKeyFilter filter;
    // The press is a command even without a timing; only the repeats depend on it.
    EXPECT_TRUE(filter.KeyDown(kCtrl, KeyDownSource::Press, false, 0));
    EXPECT_EQ(filter.RepeatDueUs(), std::nullopt);
    filter.SetRepeatTiming(500'000, 40'000);
    EXPECT_TRUE(filter.KeyDown(kCtrl, KeyDownSource::Press, false, 0));
    ASSERT_EQ(filter.RepeatDueUs(), 500'000);
    // Zeroing the timing must drop the repeat already pending, with no release of Ctrl and no loss
    // of focus in between.
    filter.SetRepeatTiming(0, 0);  // the desktop's repeat was turned off
    EXPECT_EQ(filter.RepeatDueUs(), std::nullopt);
}

}  // namespace
