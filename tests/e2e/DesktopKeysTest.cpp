#include <gtest/gtest.h>

#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "FailureCapture.h"
#include "harness/GameSession.h"
#include "harness/Pieces.h"

namespace {

using namespace e2e;
using namespace e2e::screen;

std::string Describe(const Cells& cells) {
    std::ostringstream out;
    for (const Cell& c : cells) out << " (" << c.col << ", " << c.row << ")";
    return out.str();
}

// A game under way with a falling tetrimino whose turns can be seen (any but the square).
class DesktopKeysTest : public testing::Test {
  protected:
    void SetUp() override {
        for (int attempt = 0; attempt < 30; ++attempt) {
            session_.Press(Key::Return);
            const Cells piece = Piece();
            if (piece.size() == 4 && !IsSquare(piece)) {
                start_ = piece;
                return;
            }
        }
        FAIL() << "every new game began with the square tetrimino";
    }
    void TearDown() override { SaveWindowIfFailed(session_); }

    // The falling tetrimino as the window shows it.
    Cells Piece() {
        const auto shown =
            session_.WaitForPicture([](const Capture& c) { return OccupiedCells(c).size() == 4; });
        return shown ? OccupiedCells(*shown) : Cells{};
    }

    // The first picture whose tetrimino satisfies `condition`, or the last one seen.
    template <class Condition>
    Cells WaitForPiece(Condition condition) {
        Cells last;
        session_.WaitForPicture([&](const Capture& c) {
            const Cells cells = OccupiedCells(c);
            if (cells.size() != 4) return false;
            last = cells;
            return condition(cells);
        });
        return last;
    }

    GameSession session_;
    Cells start_;
};

// Focus arriving while Ctrl is held in another window presses nothing; a real Ctrl turns.
TEST_F(DesktopKeysTest, FocusArrivingWhileCtrlIsHeldDoesNotTurn) {
    session_.X().FocusNothing();
    session_.X().Hold(Key::ControlL);
    session_.X().Focus(session_.Window());
    // Ctrl stays down until gravity has moved the tetrimino twice, a whole gravity period with
    // the focus back: long enough for SDL, which takes in focus changes after a short delay.
    const Cells held = WaitForPiece([&](const Cells& p) {
        return TopRow(p) >= TopRow(start_) + 2 || ShapeOf(p) != ShapeOf(start_);
    });
    session_.X().Release(Key::ControlL);
    EXPECT_EQ(ShapeOf(held), ShapeOf(start_)) << "turned:" << Describe(held);
    // A move after it: once it shows, whatever the focus change did shows too.
    session_.Press(Key::Right);
    const Cells moved = WaitForPiece([&](const Cells& p) {
        return LeftColumn(p) == LeftColumn(start_) + 1 || ShapeOf(p) != ShapeOf(start_);
    });
    EXPECT_EQ(ShapeOf(moved), ShapeOf(start_)) << "turned:" << Describe(moved);
    EXPECT_EQ(LeftColumn(moved), LeftColumn(start_) + 1) << Describe(moved);

    session_.Press(Key::ControlL);
    const Cells turned =
        WaitForPiece([&](const Cells& p) { return ShapeOf(p) != ShapeOf(start_); });
    EXPECT_NE(ShapeOf(turned), ShapeOf(start_)) << "a real Ctrl press did not turn";
}

struct PadCase {
    const char* name;
    bool numLock;
    std::vector<Key> keys;
    std::optional<int> columns;  // how far the tetrimino moves sideways; nullopt: any way
    bool turns;
    int rowsDown;  // at least
};

// The first picture that shows the sideways move (or, for a turn, the turn) is checked whole.
// Where the pad keys should do nothing or their effect is not a sideways move, the keys end
// with an arrow whose move shows that the keys before it were handled.
const PadCase kPadCases[] = {
    {"Pad4MovesLeft", false, {Key::Pad4}, -1, false, 0},
    {"Pad6MovesRight", false, {Key::Pad6}, 1, false, 0},
    {"Pad8TurnsRight", false, {Key::Pad8}, std::nullopt, true, 0},
    {"Pad2DropsSoftly",
     false,
     {Key::Pad2, Key::Pad2, Key::Pad2, Key::Pad2, Key::Pad2, Key::Pad2, Key::Pad2, Key::Pad2,
      Key::Right},
     1,
     false,
     8},
    {"Pad4WithNumLockDoesNothing", true, {Key::Pad4, Key::Right}, 1, false, 0},
    {"Pad6WithNumLockDoesNothing", true, {Key::Pad6, Key::Left}, -1, false, 0},
    {"Pad8WithNumLockDoesNothing", true, {Key::Pad8, Key::Right}, 1, false, 0},
};

void PrintTo(const PadCase& c, std::ostream* out) {
    *out << c.name;
}

class NumberPadTest : public DesktopKeysTest, public testing::WithParamInterface<PadCase> {};

TEST_P(NumberPadTest, StepsLikeTheArrowsOnlyWithNumLockOff) {
    const PadCase& c = GetParam();
    if (c.numLock) session_.Press(Key::NumLock);
    for (Key k : c.keys) session_.Press(k);
    const auto moved = [&](const Cells& p) {
        return c.columns ? LeftColumn(p) == LeftColumn(start_) + *c.columns
                         : ShapeOf(p) != ShapeOf(start_);
    };
    const Cells after = WaitForPiece(moved);
    EXPECT_TRUE(moved(after)) << "from" << Describe(start_) << " to" << Describe(after);
    EXPECT_EQ(ShapeOf(after) != ShapeOf(start_), c.turns) << Describe(after);
    EXPECT_GE(TopRow(after) - TopRow(start_), c.rowsDown) << Describe(after);
}

INSTANTIATE_TEST_SUITE_P(DesktopKeys, NumberPadTest, testing::ValuesIn(kPadCases),
                         [](const testing::TestParamInfo<PadCase>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
