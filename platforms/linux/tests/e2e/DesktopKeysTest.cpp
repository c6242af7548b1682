#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "harness/FailureCapture.h"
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
        start_ = NewGame();
        ASSERT_FALSE(start_.empty()) << "every new game began with the square tetrimino";
    }
    void TearDown() override { SaveWindowIfFailed(session_); }

    // Gives the game the focus and starts new games until one begins with a tetrimino other
    // than the square; that tetrimino, or nothing if thirty games began with the square or
    // Enter showed no game (a failure of its own, at once: pressing Enter again would only
    // wait out the patience thirty times).
    Cells NewGame() {
        session_.X().Focus(session_.Window());
        for (int attempt = 0; attempt < 30; ++attempt) {
            session_.Press(Key::Return);
            const Cells piece = Piece();
            if (piece.empty()) {
                const auto shown = session_.X().GrabIfReadable(session_.Window());
                const Point2 at = session_.X().Position(session_.Window());
                ADD_FAILURE() << "Enter showed no board with one tetrimino: the window at (" << at.x
                              << ", " << at.y << ") "
                              << (shown ? "shows " + std::to_string(OccupiedCells(*shown).size()) +
                                              " occupied cells"
                                        : std::string("cannot be read"));
                return {};
            }
            if (!IsSquare(piece)) return piece;
        }
        return {};
    }

    // The falling tetrimino as the window shows it.
    Cells Piece() {
        const auto shown =
            session_.WaitForPicture([](const Capture& c) { return OccupiedCells(c).size() == 4; });
        return shown ? OccupiedCells(*shown) : Cells{};
    }

    // The first picture whose tetrimino satisfies `condition`, or the last one seen.
    template <class Condition>
    Cells WaitForPiece(Condition condition, std::chrono::milliseconds timeout = kPatience) {
        Cells last;
        session_.WaitForPicture(
            [&](const Capture& c) {
                const Cells cells = OccupiedCells(c);
                if (cells.size() != 4) return false;
                last = cells;
                return condition(cells);
            },
            timeout);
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

// A player who switches to the game and presses a key at once: the focus and the press reach
// the server in one batch of requests, the key is released 30 ms later. Every press moves the
// tetrimino, whether the focus came from another window or from the root window.
//
// A press is judged by the game's own progress, not by the clock: once gravity has shown the
// tetrimino three rows lower than before the press, the game has run its loop at least twice
// since the press reached it, and a press not shown by then is lost. Each press is made on a
// tetrimino high enough to fall those rows; one that lands first brings a new tetrimino in
// another column and leaves the press unjudged, so that press is made again on a new game.
TEST_F(DesktopKeysTest, APressArrivingWithTheFocusIsNeverLost) {
    const WindowId other = session_.X().CreateWindow();
    constexpr int kTries = 10;
    constexpr int kLowestTopRow = 8;
    constexpr int kRowsToMoveOn = 3;
    constexpr int kMostLandings = 5;
    int arrived = 0;
    int landings = 0;
    Cells piece = start_;
    std::ostringstream lost;
    for (int i = 0; i < kTries;) {
        if (TopRow(piece) > kLowestTopRow) {
            piece = NewGame();
            ASSERT_FALSE(piece.empty()) << "every new game began with the square tetrimino";
        }
        const bool fromRoot = i % 2 == 1;
        if (fromRoot) {
            session_.X().FocusRoot();
        } else {
            session_.X().Focus(other);
        }
        const Key key = i % 2 == 0 ? Key::Left : Key::Right;
        const int wanted = LeftColumn(piece) + (key == Key::Left ? -1 : 1);
        const int top = TopRow(piece);
        session_.X().FocusAndHold(session_.Window(), key);
        std::this_thread::sleep_for(std::chrono::milliseconds(30));  // how long the key is down
        session_.X().Release(key);
        const Cells seen = WaitForPiece([&](const Cells& p) {
            return LeftColumn(p) == wanted || TopRow(p) < top || TopRow(p) >= top + kRowsToMoveOn;
        });
        const bool moved = !seen.empty() && LeftColumn(seen) == wanted;
        if (!moved && !seen.empty() && TopRow(seen) < top) {
            ASSERT_LT(++landings, kMostLandings)
                << "the tetrimino kept landing before a press could be judged";
            piece = {};  // the same press again, on a new game
            continue;
        }
        if (moved) {
            ++arrived;
        } else {
            lost << " #" << i + 1 << (fromRoot ? " (from the root window)" : " (from a window)");
        }
        piece = seen;
        ++i;
    }
    RecordProperty("arrived", arrived);
    EXPECT_EQ(arrived, kTries) << "presses lost:" << lost.str();
}

// Holding Ctrl turns the tetrimino again and again while it is held, never sooner than the
// desktop's delay and interval allow, though the X server itself leaves Ctrl out of its
// auto-repeat.
TEST_F(DesktopKeysTest, HoldingCtrlTurnsAtTheDesktopsRepeatRate) {
    EXPECT_FALSE(session_.X().Repeats(Key::ControlL))
        << "the server repeats Ctrl itself: the game's own repeats go untested";
    // The delay well apart from the interval, so that repeats that ignore it come too soon.
    constexpr int kDelayMs = 600;
    constexpr int kIntervalMs = 250;  // slow enough to see every turn on a busy machine
    constexpr std::chrono::milliseconds kHold{1500};
    session_.X().SetRepeatRate(kDelayMs, kIntervalMs);
    // A T, J or L, whose every orientation tells how many turns came since the picture before.
    for (int game = 0; game < 30 && !HasFourOrientations(start_); ++game) start_ = NewGame();
    ASSERT_TRUE(HasFourOrientations(start_)) << "no game opened with a T, J or L";
    // Turns near the top may be refused; two rows down every one fits.
    session_.Press(Key::Down);
    session_.Press(Key::Down);
    Cells latest = WaitForPiece([&](const Cells& p) { return TopRow(p) >= TopRow(start_) + 2; });
    ASSERT_EQ(ShapeOf(latest), ShapeOf(start_));

    int turns = 0;
    const auto add = [&](const Cells& now) {
        if (const auto more = TurnsBetween(latest, now)) turns += *more;
        latest = now;
    };
    session_.X().Hold(Key::ControlL);
    const auto pressed = std::chrono::steady_clock::now();
    // Held for a while and until the press and two repeats have shown, however late they come.
    WaitUntil([&] {
        const Cells now = OccupiedCells(session_.Grab());
        if (now.size() == 4) add(now);
        return turns >= 3 && std::chrono::steady_clock::now() >= pressed + kHold;
    });
    session_.X().Release(Key::ControlL);
    // A hard drop after the release ends the count: the landed tetrimino, in the lower half of
    // the board, shows the orientation after the last turn.
    session_.Press(Key::Space);
    const auto landed = [](const Cells& cells) {
        Cells low;
        for (const Cell& c : cells) {
            if (c.row > kRows / 2) low.insert(c);
        }
        return low;
    };
    const bool dropped = WaitUntil([&] {
        const Cells now = OccupiedCells(session_.Grab());
        if (landed(now).size() == 4) {
            add(landed(now));
            return true;
        }
        if (now.size() == 4) add(now);
        return false;
    });
    // From the press's sending to the picture that shows the drop: the whole hold as the game
    // saw it lies inside.
    const auto window = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now() - pressed);
    ASSERT_TRUE(dropped) << "Space did not drop the tetrimino";
    RecordProperty("turns", turns);
    RecordProperty("window_ms", static_cast<int>(window.count()));
    EXPECT_GE(turns, 3) << "Ctrl held for " << window.count()
                        << " ms: the press turned, but its repeats stopped or never came";
    EXPECT_LE(turns, MostTurnsWithin(window, kDelayMs, kIntervalMs))
        << "more turns in " << window.count() << " ms than the desktop's delay and interval allow";
}

struct PadCase {
    const char* name;
    bool numLock;
    std::vector<Key> keys;
    std::optional<int> columns;  // how far the tetrimino moves sideways; nullopt: any way
    bool turns;
    int rowsDown;  // at least
    bool shift;    // Shift is held while the keys are pressed
};

// The first picture that shows the sideways move (or, for a turn, the turn) is checked whole.
// Where the pad keys should do nothing or their effect is not a sideways move, the keys end
// with an arrow whose move shows that the keys before it were handled.
const PadCase kPadCases[] = {
    {"Pad4MovesLeft", false, {Key::Pad4}, -1, false, 0, false},
    {"Pad6MovesRight", false, {Key::Pad6}, 1, false, 0, false},
    {"Pad8TurnsRight", false, {Key::Pad8}, std::nullopt, true, 0, false},
    {"Pad2DropsSoftly",
     false,
     {Key::Pad2, Key::Pad2, Key::Pad2, Key::Pad2, Key::Pad2, Key::Pad2, Key::Pad2, Key::Pad2,
      Key::Right},
     1,
     false,
     8,
     false},
    {"Pad4WithNumLockDoesNothing", true, {Key::Pad4, Key::Right}, 1, false, 0, false},
    {"Pad6WithNumLockDoesNothing", true, {Key::Pad6, Key::Left}, -1, false, 0, false},
    {"Pad8WithNumLockDoesNothing", true, {Key::Pad8, Key::Right}, 1, false, 0, false},
    // Shift cancels NumLock for the key, as on Windows; without NumLock it changes nothing.
    {"ShiftPad4WithNumLockMovesLeft", true, {Key::Pad4}, -1, false, 0, true},
    {"ShiftPad6WithNumLockMovesRight", true, {Key::Pad6}, 1, false, 0, true},
    {"ShiftPad4MovesLeft", false, {Key::Pad4}, -1, false, 0, true},
};

void PrintTo(const PadCase& c, std::ostream* out) {
    *out << c.name;
}

class NumberPadTest : public DesktopKeysTest, public testing::WithParamInterface<PadCase> {};

TEST_P(NumberPadTest, StepsLikeTheArrowsOnlyWithNumLockOff) {
    const PadCase& c = GetParam();
    if (c.numLock) session_.Press(Key::NumLock);
    if (c.shift) session_.X().Hold(Key::ShiftL);
    for (Key k : c.keys) session_.Press(k);
    if (c.shift) session_.X().Release(Key::ShiftL);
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
