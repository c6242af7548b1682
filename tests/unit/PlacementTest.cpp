/*
 * Checks which cells a tetrimino may take and what a refusal leaves behind. The tests call
 * form->setTetriminoPos or form->moveTetrimino and then read the shared game state: ttmPos must
 * hold the new cells after an accepted placement and the old ones after a refused one. ttmFree
 * tells refusals apart, 0 after a locked cell or the floor and 1 after a wall, and a move refused
 * with 0 also starts the lock delay. The last fixture swaps the timer handlers for recorders, so
 * that the delay can be followed on the test clock.
 */
#include "GameFixture.h"

namespace {

class PlacementTest : public GameTest {
  protected:
    void SetUp() override {
        GameTest::SetUp();
        resetCells();
    }
    // Parks the tetrimino on a 2 x 2 square in mid-board, so that a refused call shows as these
    // same four cells.
    void resetCells() {
        game.ttmPos[0] = {7, 7};
        game.ttmPos[1] = {8, 7};
        game.ttmPos[2] = {8, 8};
        game.ttmPos[3] = {7, 8};
    }
    void test(const std::array<Cell, 4>& c) {
        form->setTetriminoPos(c[0].x, c[0].y, c[1].x, c[1].y, c[2].x, c[2].y, c[3].x, c[3].y);
    }
};

TEST_F(PlacementTest, ExaminesCellsInOrderWithTwoKindsOfRefusal) {
    struct Case {
        const char* what;
        std::vector<Cell> locked;
        std::array<Cell, 4> cells;
        bool accepted;
        int free;
    };
    // A wall cell ends the examination with ttmFree at 1, so (0, 5) before the locked (5, 5) gives
    // 1 and the swapped order gives 0. A cell above an occupied top cell refuses without ending
    // it: (5, 21), two cells later, still brings ttmFree to 0.
    const Case cases[] = {
        {"beside the wall first stops before the locked cell",
         {{5, 5}},
         {{{0, 5}, {5, 5}, {6, 5}, {7, 5}}},
         false,
         1},
        {"locked cell first", {{5, 5}}, {{{5, 5}, {0, 5}, {6, 5}, {7, 5}}}, false, 0},
        {"below the floor", {}, {{{5, 21}, {5, 20}, {6, 20}, {7, 20}}}, false, 0},
        {"above an occupied top cell", {{3, 1}}, {{{3, 0}, {4, 1}, {5, 1}, {6, 1}}}, false, 1},
        {"above an occupied top cell, then below the floor",
         {{3, 1}},
         {{{3, 0}, {4, 20}, {5, 21}, {6, 20}}},
         false,
         0},
        {"above the board left of the wall", {}, {{{0, 0}, {1, 1}, {2, 1}, {3, 1}}}, false, 1},
        {"above the board right of the wall", {}, {{{11, -1}, {10, 1}, {9, 1}, {8, 1}}}, false, 1},
        {"four cells on (0, 0)", {}, {{{0, 0}, {0, 0}, {0, 0}, {0, 0}}}, false, 1},
        {"partly above the board over free top cells",
         {{4, 2}},
         {{{5, 0}, {5, 1}, {5, 2}, {6, 2}}},
         true,
         1},
        {"resting on locked cells",
         {{1, 20}, {2, 20}},
         {{{1, 19}, {2, 19}, {2, 18}, {1, 18}}},
         true,
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The cases share one board, so each starts from an empty one.
        for (auto& column : game.matrixCells) std::fill(std::begin(column), std::end(column), 0);
        for (const Cell& l : c.locked) lock(l.x, l.y);
        resetCells();
        // Starting from 0 shows that an expected 1 was written by the call.
        game.ttmFree = 0;
        test(c.cells);
        EXPECT_EQ(game.ttmFree, c.free);
        if (c.accepted) {
            EXPECT_TRUE(CellsAre({c.cells[0], c.cells[1], c.cells[2], c.cells[3]}));
        } else {
            EXPECT_TRUE(CellsAre({{7, 7}, {8, 7}, {8, 8}, {7, 8}}));
        }
    }
}

TEST_F(PlacementTest, StoresExactlyTheCellsGivenInTheirOrder) {
    // The same four squares as the parked ones but in another order; the repeat shows that a
    // tetrimino's own cells do not block it.
    test({{{8, 8}, {7, 7}, {7, 8}, {8, 7}}});
    EXPECT_TRUE(CellsAre({{8, 8}, {7, 7}, {7, 8}, {8, 7}}));
    test({{{8, 8}, {7, 7}, {7, 8}, {8, 7}}});
    EXPECT_TRUE(CellsAre({{8, 8}, {7, 7}, {7, 8}, {8, 7}}));
}

TEST_F(PlacementTest, MoveAgainstAWallIsRefusedWithoutTimersButRedraws) {
    place({{1, 5}, {2, 5}, {2, 6}, {1, 6}});
    form->matrix->Canvas().Brush.Color = fw::RGB(1, 1, 1);
    // A near-black mark far to the right of columns 1 and 2; it goes only if the refused move
    // repaints the board.
    form->matrix->Canvas().Rectangle(200, 300, 220, 320);
    form->moveTetrimino("left");
    EXPECT_TRUE(CellsAre({{1, 5}, {2, 5}, {2, 6}, {1, 6}}));
    EXPECT_EQ(game.ttmFree, 1);
    EXPECT_FALSE(form->ttm_move->Enabled());
    EXPECT_FALSE(form->ttm_move_max->Enabled());
    EXPECT_EQ(boardPixel(210, 310), game.matrixBgColor);
}

TEST_F(PlacementTest, DirectionsAreMatchedExactly) {
    struct Case {
        const char* direction;
        Cell first;
    };
    for (const Case& c : {Case{"down", {7, 8}}, Case{"left", {6, 7}}, Case{"right", {8, 7}},
                          Case{"Down", {7, 7}}, Case{"", {7, 7}}}) {
        // Without this the accepted moves would add up.
        resetCells();
        form->moveTetrimino(c.direction);
        EXPECT_EQ(game.ttmPos[0].x, c.first.x) << c.direction;
        EXPECT_EQ(game.ttmPos[0].y, c.first.y) << c.direction;
    }
}

TEST_F(PlacementTest, MovesStoppedByTheFloorOrALockedCellStartTheLockDelay) {
    struct Case {
        const char* what;
        std::vector<Cell> locked;
        std::initializer_list<Cell> cells;
        const char* direction;
    };
    const Case cases[] = {
        {"down onto the floor", {}, {{4, 19}, {5, 19}, {5, 20}, {4, 20}}, "down"},
        {"down onto a locked cell", {{5, 12}}, {{4, 10}, {5, 10}, {5, 11}, {4, 11}}, "down"},
        {"sideways into a locked cell in the air",
         {{6, 5}},
         {{4, 5}, {5, 5}, {5, 6}, {4, 6}},
         "right"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (auto& column : game.matrixCells) std::fill(std::begin(column), std::end(column), 0);
        for (const Cell& l : c.locked) lock(l.x, l.y);
        // The preceding case leaves both timers running, which would hide a move that fails to
        // start them.
        form->ttm_move->SetEnabled(false);
        form->ttm_move_max->SetEnabled(false);
        place(c.cells);
        form->moveTetrimino(c.direction);
        EXPECT_TRUE(CellsAre(c.cells));
        EXPECT_EQ(game.ttmFree, 0);
        EXPECT_TRUE(form->ttm_move->Enabled());
        EXPECT_TRUE(form->ttm_move_max->Enabled());
    }
}

// The lock-delay timers' own ticks are recorded instead of handled, to see when they fire.
class LockDelayTimerTest : public PlacementTest {
  protected:
    void SetUp() override {
        PlacementTest::SetUp();
        // ttm_move starts out at 200 ms and no game is started here, so the 500 ms delay is set by
        // hand.
        form->ttm_move->SetInterval(500);
        form->ttm_move_max->SetInterval(2000);
        form->ttm_move->OnTimer = [this](fw::TObject*) { ticks.push_back("move@" + now()); };
        form->ttm_move_max->OnTimer = [this](fw::TObject*) { ticks.push_back("max@" + now()); };
    }
    std::string now() const { return std::to_string(nowMs()); }
    std::vector<std::string> ticks;
};

using Ticks = std::vector<std::string>;

// The second call at 1500 ms must not count afresh: that would put the tick at 3500, past the end
// at 2100.
TEST_F(LockDelayTimerTest, SetTimerOnARunningMaximumDoesNotMoveItsTick) {
    form->setTimer("ttm_move_max");
    advance(1500);
    form->setTimer("ttm_move_max");
    advance(600);
    EXPECT_EQ(ticks, (Ticks{"max@2000"}));
}

// Restarted at 300 ms, the 500 ms run out at 800; without the restart the tick would come at 500.
TEST_F(LockDelayTimerTest, RestartsOfTheLockDelayGiveAFreshCountdown) {
    form->setTimer("ttm_move");  // starts a stopped timer
    advance(300);
    form->setTimer("ttm_move");
    advance(600);
    EXPECT_EQ(ticks, (Ticks{"move@800"}));
}

// ttm_fall is a real timer, yet setTimer does not start it by name.
TEST_F(LockDelayTimerTest, UnknownNamesChangeNothing) {
    for (const char* name : {"TTM_MOVE", "ttm_fall", "", "ttm_move ", "Ttm_move_max"}) {
        form->setTimer(name);
        EXPECT_FALSE(form->ttm_move->Enabled()) << name;
        EXPECT_FALSE(form->ttm_move_max->Enabled()) << name;
        EXPECT_FALSE(form->ttm_fall->Enabled()) << name;
    }
}

TEST_F(LockDelayTimerTest, AcceptedPlacementsRestartTheLockDelayOnlyWhileTheMaximumRuns) {
    form->moveTetrimino("left");  // no lock delay running: nothing starts
    EXPECT_FALSE(form->ttm_move->Enabled());

    place({{4, 19}, {5, 19}, {5, 20}, {4, 20}});
    form->moveTetrimino("down");  // stopped by the floor at 0 ms
    // Both waits stay below 500 ms, so a missed restart would show as a tick at 500 or 800.
    advance(300);
    form->moveTetrimino("left");  // accepted: lock delay restarts
    advance(400);
    form->moveTetrimino("down");  // refused again: restarts, maximum goes on
    advance(1500);
    // The recorded timers keep running: the lock delay from 700 ms, the maximum from 0 ms.
    EXPECT_EQ(ticks, (Ticks{"move@1200", "move@1700", "max@2000", "move@2200"}));
}

}  // namespace
