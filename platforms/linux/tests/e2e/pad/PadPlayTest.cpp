// The game played with a controller through SDL's real Linux joystick backend, on X11 and under
// Wayland: a virtual Xbox 360 pad (tools/vpad) that SDL opens by SDL_JOYSTICK_DEVICE, checked
// from the game's frames.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <stdexcept>
#include <string>

#include "PadGame.h"
#include "PadMoves.h"
#include "harness/GameScreen.h"
#include "harness/Pieces.h"
#include "harness/VirtualPad.h"

namespace {

using namespace e2e;
using namespace e2e::screen;
using std::chrono::milliseconds;
using std::chrono::steady_clock;

class PadPlayTest : public testing::TestWithParam<Server>, public PadMoves {
  protected:
    void SetUp() override {
        if (const auto why = VirtualPad::Unavailable()) GTEST_SKIP() << *why;
        pad_ = std::make_unique<VirtualPad>();
        game_ = PadGame::Start(GetParam(), pad_->SdlEnvironment());
        Attach(*game_, *pad_);
        OpenedByTheGame();
    }
    void TearDown() override {
        if (game_) game_->Report();
    }

    std::unique_ptr<VirtualPad> pad_;
    std::unique_ptr<PadGame> game_;
};

std::string ServerName(const testing::TestParamInfo<Server>& info) {
    return info.param == Server::X11 ? "X11" : "Wayland";
}

// Start begins a game; then Start pauses it, and Back (Select, View) shows the help as F1
// does, each pressed again resuming it.
TEST_P(PadPlayTest, StartBeginsAGameAndPausesItAndBackShowsTheHelp) {
    const ColumnSpan band = *GuideBand(Begin());
    struct Row {
        const char* control;
        bool (*shows)(const Capture&);
    };
    const Row rows[] = {{"start", IsPaused}, {"select", IsHelp}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.control);
        pad_->Tap(row.control);
        Await("the pause or the help", row.shows);
        pad_->Tap(row.control);
        const Capture resumed = Await("the game resumed", HasNoMessage);
        EXPECT_EQ(GuideBand(resumed), band);
    }
}

// Start while no game runs: also after a game over, where it begins a new game on an empty
// board.
TEST_P(PadPlayTest, StartAfterTheGameIsOverBeginsANewOne) {
    Begin();
    std::optional<Capture> over;
    for (int drops = 0; drops < 60 && !over; ++drops) {
        const Cells before = OccupiedCells(*game_->Shown());
        pad_->Tap("north");
        const Capture c = Await("the drop", [&](const Capture& now) {
            return HasMessage(now) || OccupiedCells(now) != before;
        });
        if (HasMessage(c)) over = c;
    }
    ASSERT_TRUE(over) << "60 hard drops did not end the game";
    pad_->Tap("start");
    const Capture fresh = Await("a new game", [](const Capture& c) {
        const Cells cells = OccupiedCells(c);
        return !HasMessage(c) && cells.size() >= 3 && cells.size() <= 4;
    });
    EXPECT_LE(TopRow(OccupiedCells(fresh)), 3) << "the board is not empty";
}

// Every control that moves or turns, and the guide button, which does nothing.
TEST_P(PadPlayTest, EachControlMovesOrTurnsAsItsKeyDoes) {
    Capture c = InView();
    for (int i = 0; i < 40 && IsSquare(OccupiedCells(c)); ++i) c = Restart();
    ASSERT_FALSE(IsSquare(OccupiedCells(c))) << "only squares came";

    enum class Effect { Left, Right, TurnRight, TurnLeft, Nothing };
    struct Row {
        const char* control;
        void (*tap)(VirtualPad&);
        Effect effect;
    };
    const Row rows[] = {
        {"d-pad left", [](VirtualPad& p) { TapDpad(p, -1, 0); }, Effect::Left},
        {"d-pad right", [](VirtualPad& p) { TapDpad(p, 1, 0); }, Effect::Right},
        {"stick left", [](VirtualPad& p) { TapStick(p, "lx", -32767); }, Effect::Left},
        {"stick right", [](VirtualPad& p) { TapStick(p, "lx", 32767); }, Effect::Right},
        {"d-pad up", [](VirtualPad& p) { TapDpad(p, 0, -1); }, Effect::TurnRight},
        {"south", [](VirtualPad& p) { p.Tap("south"); }, Effect::TurnLeft},
        {"east", [](VirtualPad& p) { p.Tap("east"); }, Effect::TurnRight},
        {"west", [](VirtualPad& p) { p.Tap("west"); }, Effect::TurnLeft},
        {"right shoulder", [](VirtualPad& p) { p.Tap("tr"); }, Effect::TurnRight},
        {"left shoulder", [](VirtualPad& p) { p.Tap("tl"); }, Effect::TurnLeft},
        {"stick up", [](VirtualPad& p) { TapStick(p, "ly", -32767); }, Effect::Nothing},
        {"guide", [](VirtualPad& p) { p.Tap("mode"); }, Effect::Nothing},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.control);
        const Cells before = OccupiedCells(c);
        row.tap(*pad_);
        c = Settle();
        const Cells after = OccupiedCells(c);
        ASSERT_EQ(after.size(), 4u);
        Cells expected = ShapeOf(before);
        int column = LeftColumn(before);
        switch (row.effect) {
            case Effect::Left:
                --column;
                break;
            case Effect::Right:
                ++column;
                break;
            case Effect::TurnRight:
                expected = TurnedClockwise(before);
                break;
            case Effect::TurnLeft:
                expected = TurnedAnticlockwise(before);
                break;
            case Effect::Nothing:
                break;
        }
        EXPECT_EQ(ShapeOf(after), expected);
        if (row.effect == Effect::Left || row.effect == Effect::Right ||
            row.effect == Effect::Nothing) {
            EXPECT_EQ(LeftColumn(after), column);
        }
    }
}

// Down on the d-pad and on the stick drop one row a press; the north button drops all the way.
TEST_P(PadPlayTest, DownDropsOneRowAPressAndNorthDropsToTheBottom) {
    Capture c = InView();
    struct Row {
        const char* control;
        void (*tap)(VirtualPad&);
    };
    const Row rows[] = {
        {"d-pad down", [](VirtualPad& p) { TapDpad(p, 0, 1); }},
        {"stick down", [](VirtualPad& p) { TapStick(p, "ly", 32767); }},
    };
    constexpr int kPresses = 6;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.control);
        const Cells before = OccupiedCells(c);
        const auto pressed = steady_clock::now();
        for (int i = 0; i < kPresses; ++i) row.tap(*pad_);
        c = Await("the drop", [&](const Capture& now) {
            const Cells cells = OccupiedCells(now);
            return cells.size() == 4 && BottomRow(cells) >= BottomRow(before) + kPresses;
        });
        const Cells moved = OccupiedCells(c);
        EXPECT_EQ(ShapeOf(moved), ShapeOf(before));
        EXPECT_EQ(LeftColumn(moved), LeftColumn(before));
        // Gravity moves it one row a second at level 1: it cannot account for the rows.
        const auto gravityRows =
            std::chrono::duration_cast<std::chrono::seconds>(steady_clock::now() - pressed)
                .count() +
            1;
        EXPECT_LT(gravityRows, BottomRow(moved) - BottomRow(before))
            << "gravity alone could have moved it this far";
    }

    const Cells piece = OccupiedCells(c);
    pad_->Tap("north");
    const Capture after =
        Await("the hard drop", [&](const Capture& now) { return OccupiedCells(now) != piece; });
    const Cells landed = Shifted(piece, 0, kRows - BottomRow(piece));
    for (const Cell& cell : landed) {
        EXPECT_TRUE(OccupiedCells(after).contains(cell))
            << "no cell at column " << cell.col << ", row " << cell.row;
    }
}

// Back held with Start begins a new game on an empty board while one runs, and shows no help as
// Back is let go.
TEST_P(PadPlayTest, BackWithStartRestarts) {
    Begin();
    for (int i = 0; i < 2; ++i) {
        const Cells before = OccupiedCells(*game_->Shown());
        pad_->Tap("north");
        Await("the drop", [&](const Capture& now) { return OccupiedCells(now) != before; });
    }
    ASSERT_GT(BottomRow(OccupiedCells(Settle())), 15) << "nothing was dropped";
    const auto chord = steady_clock::now();
    pad_->Press("select");
    pad_->Tap("start");
    pad_->Release("select");
    pad_->Tap("start");  // pauses the new game, under the pause's message and not the help's
    const Capture paused = Await("the new game paused", IsPaused);
    const Cells cells = OccupiedCells(paused, FindMessageBox(paused));
    const auto seconds =
        std::chrono::duration_cast<std::chrono::seconds>(steady_clock::now() - chord).count();
    EXPECT_LE(BottomRow(cells), 2 + seconds) << "the board was not emptied";
    EXPECT_LE(cells.size(), 4u);
}

// A held direction repeats at the desktop keyboard's delay and interval, and stops as it is let
// go.
TEST_P(PadPlayTest, AHeldDirectionRepeatsAndStopsAtRelease) {
    Capture c = InView();
    for (int i = 0; i < 20 && LeftColumn(OccupiedCells(c)) < 4; ++i) c = Restart();
    const int start = LeftColumn(OccupiedCells(c));
    ASSERT_GE(start, 4) << "no tetrimino came far enough from the left wall";

    const auto pressed = steady_clock::now();
    pad_->SetDpad(-1, 0);
    Await("a repeat", [&](const Capture& now) {
        const Cells cells = OccupiedCells(now);
        return cells.size() == 4 && LeftColumn(cells) <= start - 2;
    });
    pad_->SetDpad(0, 0);
    const Capture released = Settle();
    const auto held = std::chrono::duration_cast<milliseconds>(steady_clock::now() - pressed);
    const int column = LeftColumn(OccupiedCells(released));
    EXPECT_LE(start - column,
              MostTurnsWithin(held, game_->RepeatDelayMs(), game_->RepeatIntervalMs()))
        << "more repeats than the delay and interval allow in " << held.count() << " ms";
    ExpectStillAfterGravity(column);
}

// The stick as a d-pad: of a diagonal push the larger axis alone acts.
TEST_P(PadPlayTest, AStickDiagonalGivesOneDirection) {
    Capture c = InView();
    for (int i = 0; i < 20 && LeftColumn(OccupiedCells(c)) < 4; ++i) c = Restart();
    ASSERT_GE(LeftColumn(OccupiedCells(c)), 4) << "no tetrimino came far from the left wall";
    {
        SCOPED_TRACE("mostly down: it drops and never moves left");
        const Cells before = OccupiedCells(c);
        pad_->Send("axis lx -20000\naxis ly 30000\n");
        Await("the soft drops", [&](const Capture& now) {
            const Cells cells = OccupiedCells(now);
            return cells.size() == 4 && BottomRow(cells) >= BottomRow(before) + 3;
        });
        pad_->Send("axis lx 0\naxis ly 0\n");
        EXPECT_EQ(LeftColumn(OccupiedCells(Settle())), LeftColumn(before));
    }
    {
        SCOPED_TRACE("mostly left: it moves and does not drop faster than gravity");
        const Cells before = OccupiedCells(Settle());
        const auto pushed = steady_clock::now();
        pad_->Send("axis lx -30000\naxis ly 20000\n");
        Await("the moves", [&](const Capture& now) {
            const Cells cells = OccupiedCells(now);
            return cells.size() == 4 && LeftColumn(cells) <= LeftColumn(before) - 2;
        });
        pad_->Send("axis lx 0\naxis ly 0\n");
        const Cells after = OccupiedCells(Settle());
        const auto seconds =
            std::chrono::duration_cast<std::chrono::seconds>(steady_clock::now() - pushed).count();
        EXPECT_LE(BottomRow(after) - BottomRow(before), seconds + 1)
            << "it came down faster than gravity";
    }
}

// Controls do nothing while another window has the focus, and one held as the focus comes back
// presses nothing.
TEST_P(PadPlayTest, InputWithoutTheFocusDoesNothing) {
    const Cells before = OccupiedCells(InView());
    const auto resumed = steady_clock::now();
    game_->TakeFocus();
    TapDpad(*pad_, -1, 0);
    pad_->Tap("south");
    pad_->Tap("north");
    pad_->SetDpad(1, 0);  // held while the focus comes back
    ASSERT_TRUE(WaitUntil([&] { return pad_->Queued() == 0; })) << "the game never read the pad";
    game_->ReturnFocus();
    const Cells after = OccupiedCells(Settle());
    pad_->SetDpad(0, 0);
    ASSERT_EQ(after.size(), 4u) << "a tetrimino was dropped";
    EXPECT_EQ(LeftColumn(after), LeftColumn(before));
    EXPECT_EQ(ShapeOf(after), ShapeOf(before));
    const auto seconds =
        std::chrono::duration_cast<std::chrono::seconds>(steady_clock::now() - resumed).count();
    EXPECT_GE(BottomRow(after), BottomRow(before));
    EXPECT_LE(BottomRow(after) - BottomRow(before), seconds + 1) << "it was dropped";
}

INSTANTIATE_TEST_SUITE_P(Pad, PadPlayTest, testing::Values(Server::X11, Server::Wayland),
                         ServerName);

}  // namespace
