#include "framework/FocusKeyFilter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A script of what the platform reports, and whether each key-down is a press of its own.
struct Step {
    enum Kind { Focus, Unfocus, Down, Up } kind;
    int key = 0;                 // Down, Up
    bool press = false;          // Down: whether it counts
    std::vector<int> held = {};  // Focus: the keys down as the focus arrives
};

struct Case {
    const char* what;
    std::vector<Step> steps;
};

constexpr int kCtrl = 224;
constexpr int kShift = 225;
constexpr int kLeft = 80;

TEST(FocusKeyFilterTest, OnlyKeysPressedWhileFocusedAreCommands) {
    const Case cases[] = {
        {"a key pressed with the focus here counts, repeats too",
         {{Step::Focus}, {Step::Down, kLeft, true}, {Step::Down, kLeft, true}}},
        {"Ctrl held elsewhere: its report at focus presses nothing",
         {{Step::Focus, 0, false, {kCtrl}}, {Step::Down, kCtrl, false}}},
        {"...nor its repeats, until it is released and pressed again",
         {{Step::Focus, 0, false, {kCtrl}},
          {Step::Down, kCtrl, false},
          {Step::Down, kCtrl, false},
          {Step::Up, kCtrl},
          {Step::Down, kCtrl, true}}},
        {"other keys pressed while Ctrl is still held count",
         {{Step::Focus, 0, false, {kCtrl, kShift}}, {Step::Down, kLeft, true}}},
        {"leaving forgets what was held: a later press counts",
         {{Step::Focus, 0, false, {kCtrl}},
          {Step::Unfocus},
          {Step::Focus},
          {Step::Down, kCtrl, true}}},
    };
    for (const Case& c : cases) {
        fw::FocusKeyFilter filter;
        int n = 0;
        for (const Step& s : c.steps) {
            ++n;
            switch (s.kind) {
                case Step::Focus:
                    filter.FocusGained(s.held);
                    break;
                case Step::Unfocus:
                    filter.FocusLost();
                    break;
                case Step::Down:
                    EXPECT_EQ(filter.IsPress(s.key), s.press) << c.what << ", step " << n;
                    break;
                case Step::Up:
                    filter.Released(s.key);
                    break;
            }
        }
    }
}

}  // namespace
