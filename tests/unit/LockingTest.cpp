/*
 * Checks what a lock does: cells enter the matrix, full rows go, lines and levels are counted, and
 * then the next tetrimino comes or the game ends. The tests start a game, edit the shared game
 * state directly and call one step of the form: clearLines for rows and levels alone, updateMatrix
 * for a whole lock. Results are read back from the game state, the timers and the captions. Values
 * queued in randoms settle the next type and the background colours.
 */
#include "GameFixture.h"

namespace {

using LockingTest = GameTest;

// Both differ from the colour lock() uses by default, so a moved cell can be told from the cells
// of a filled row.
constexpr fw::TColor kA = fw::RGB(10, 20, 30);
constexpr fw::TColor kB = fw::RGB(40, 50, 60);

TEST_F(LockingTest, LevelsFollowTheirGoalsSpeedsAndLockDelays) {
    // reachedAt is the total of rows at which the level begins, the sum of the goals before it:
    // level 4 begins at 4 + 6 + 9 = 19. Each goal is the one before times one and a half, rounded
    // down, as 13 gives 19. Both columns must be kept in step when a goal changes.
    struct Level {
        int level, goal, reachedAt;
        std::uint32_t gravity, lockDelay;
    };
    const Level table[] = {
        {1, 4, 0, 1000, 500},   {2, 6, 4, 750, 450},     {3, 9, 10, 500, 400},
        {4, 13, 19, 250, 350},  {5, 19, 32, 150, 300},   {6, 28, 51, 50, 250},
        {7, 42, 79, 30, 200},   {8, 63, 121, 10, 200},   {9, 94, 184, 8, 200},
        {10, 141, 278, 6, 200}, {11, 211, 419, 4, 200},  {12, 316, 630, 2, 200},
        {13, 474, 946, 1, 200}, {14, 711, 1420, 1, 200}, {15, 1066, 2131, 1, 200},
    };
    startGame(1);
    // Needs 533 locks, since 532 clear only 2128 rows; the limit of 600 ends the loop should the
    // level stop rising.
    int seen = 1;
    // Every lock here clears four full rows; 2131 rows are needed for level 15.
    for (int locks = 0; locks < 600 && seen < 15; ++locks) {
        for (int y = 17; y <= 20; ++y) fillRow(y);
        const int levelBefore = game.level;
        const int linesBefore = game.totalLines;
        form->clearLines();
        ASSERT_EQ(game.totalLines, linesBefore + 4) << "the four full rows were not cleared";
        // At most 3 rows can be carried over, fewer than the smallest goal of 4, so one lock never
        // gains two levels. As a failure leaves the test, this also keeps the index into the table
        // within its 15 rows.
        ASSERT_LE(game.level, levelBefore + 1);
        ASSERT_GE(game.levelLines, 0);
        ASSERT_LT(game.levelLines, game.levelGoal);
        if (game.level == levelBefore) continue;
        seen = game.level;
        const Level& want = table[seen - 1];
        SCOPED_TRACE(seen);
        EXPECT_GE(game.totalLines, want.reachedAt);
        // Level 3 begins at 10 rows but is seen at 12, as rows come in fours; the lock before left
        // 8, which is below 10.
        EXPECT_LT(game.totalLines - 4, want.reachedAt);  // reached at the first lock possible
        EXPECT_EQ(game.levelGoal, want.goal);
        EXPECT_EQ(form->ttm_fall->Interval(), want.gravity);
        EXPECT_EQ(form->ttm_move->Interval(), want.lockDelay);
        EXPECT_EQ(form->ttm_move_max->Interval(), 2000u);
        EXPECT_EQ(form->current_level->Caption(), std::to_string(seen));
        EXPECT_EQ(form->next_level->Caption(), std::to_string(game.levelGoal - game.levelLines));
    }
    EXPECT_EQ(seen, 15);
}

TEST_F(LockingTest, ALevelUpCarriesOverRowsBeyondTheGoalAndRepaintsTheBackground) {
    // With 2 rows of the goal of 4 done, clearing 3 makes 5: level 2 with 1 carried over, and 6 -
    // 1 = 5 left. With 3 done, clearing 4 carries over 3 and leaves 3. With none done, 2 rows stay
    // short of the goal and level 1 goes on.
    struct Case {
        int levelLinesBefore, cleared;
        int level, levelLines, left;
    };
    for (const Case& c : {Case{2, 3, 2, 1, 5}, Case{3, 4, 2, 3, 3}, Case{0, 2, 1, 2, 2}}) {
        SCOPED_TRACE(c.levelLinesBefore * 10 + c.cleared);
        // Has to begin again at level 1: the case before may have ended on level 2, where the goal
        // is 6 and the expected numbers would not hold.
        startGame(1);
        game.levelLines = c.levelLinesBefore;
        for (int i = 0; i < c.cleared; ++i) fillRow(20 - i);
        // Replaces whatever is still queued, so the red, green and blue drawn at a level-up are
        // these three in this order.
        randoms = {9, 8, 7};
        form->clearLines();
        EXPECT_EQ(game.level, c.level);
        EXPECT_EQ(game.levelLines, c.levelLines);
        EXPECT_EQ(form->next_level->Caption(), std::to_string(c.left));
        if (c.level == 2) {
            EXPECT_EQ(game.bgRed, 9);
            EXPECT_EQ(game.bgBlue, 7);
            EXPECT_EQ(form->ttm_fall->Interval(), 750u);
            EXPECT_EQ(form->ttm_move->Interval(), 450u);
        }
    }
}

TEST_F(LockingTest, FullRowsAreRemovedWithTheirColoursMovingDown) {
    startGame(1);
    // The two full rows are not adjacent, so rows move by different amounts: 19 has one cleared
    // row below it and moves by one, while 17 and 1 have two and move by two.
    fillRow(18);
    fillRow(20);
    lock(1, 19, kA);
    lock(2, 17, kB);
    lock(3, 1, kA);
    form->clearLines();
    EXPECT_EQ(game.totalLines, 2);
    EXPECT_EQ(game.cellAt(1, 20), 1);  // former row 19
    EXPECT_EQ(game.colorAt(1, 20), kA);
    // This cell was filled before the clearing; the row that moved in must bring its gaps and
    // their white along as well.
    EXPECT_EQ(game.cellAt(2, 20), 0);
    EXPECT_EQ(game.colorAt(2, 20), fw::clWhite);
    EXPECT_EQ(game.cellAt(2, 19), 1);  // former row 17
    EXPECT_EQ(game.colorAt(2, 19), kB);
    EXPECT_EQ(game.cellAt(3, 3), 1);  // former row 1
    // Two rows went, so two empty ones must have come in at the top.
    for (int x = 1; x <= kColumns; ++x) {
        for (int y : {1, 2}) {
            EXPECT_EQ(game.cellAt(x, y), 0);
            EXPECT_EQ(game.colorAt(x, y), fw::clWhite);
        }
    }
}

TEST_F(LockingTest, FourRowsAtOnceMoveEverythingAboveDownByFour) {
    startGame(1);
    for (int y = 13; y <= 16; ++y) fillRow(y);
    lock(4, 12, kA);
    lock(7, 20, kB);
    form->clearLines();
    EXPECT_EQ(game.levelLines, 0);  // 4 of 4: level 2 with nothing carried over
    EXPECT_EQ(game.level, 2);
    EXPECT_EQ(game.totalLines, 4);
    EXPECT_EQ(game.cellAt(4, 16), 1);
    EXPECT_EQ(game.colorAt(4, 16), kA);
    EXPECT_EQ(game.cellAt(4, 12), 0);
    EXPECT_EQ(game.cellAt(7, 20), 1);  // below the cleared rows: untouched
}

TEST_F(LockingTest, ALockWritesTheCellsAndBringsTheNextTetrimino) {
    startGame(1);
    place({{3, 19}, {4, 19}, {4, 20}, {3, 20}});
    // Read before the lock, because updateMatrix goes on to the next tetrimino.
    const fw::TColor color = game.ttmColor;
    randoms = {4};  // the next one is a T
    form->updateMatrix();
    for (const Cell& c : {Cell{3, 19}, Cell{4, 19}, Cell{4, 20}, Cell{3, 20}}) {
        EXPECT_EQ(game.cellAt(c.x, c.y), 1);
        EXPECT_EQ(game.colorAt(c.x, c.y), color);
    }
    EXPECT_EQ(game.ttmType, 5);
    EXPECT_EQ(game.totalLines, 0);
    EXPECT_EQ(form->next_level->Caption(), "4");
    EXPECT_TRUE(form->ttm_fall->Enabled());
}

TEST_F(LockingTest, CompletingRowTwoDoesNotEndTheGame) {
    startGame(1);
    fillRow(2, 5);
    place({{5, 2}, {5, 3}, {5, 4}, {5, 5}});
    form->updateMatrix();
    EXPECT_EQ(game.gameOn, 1);
    EXPECT_EQ(game.totalLines, 1);
    EXPECT_EQ(game.cellAt(5, 2), 0);
    EXPECT_NE(game.ttmType, 0);
}

TEST_F(LockingTest, TheGameEndsExactlyWhenALockLeavesAGameOverCellOccupied) {
    struct Case {
        const char* what;
        Cell cells[4];  // a lying I, locked where it stands
        bool ends;
    };
    // The game-over cells are columns 5 and 6 of rows 1 and 2. Each ending case covers just one of
    // them, and the others pass close by, so a check that is too wide or too narrow fails.
    const Case cases[] = {
        {"only (5, 1)", {{2, 1}, {3, 1}, {4, 1}, {5, 1}}, true},
        {"only (6, 1)", {{6, 1}, {7, 1}, {8, 1}, {9, 1}}, true},
        {"only (5, 2)", {{2, 2}, {3, 2}, {4, 2}, {5, 2}}, true},
        {"only (6, 2)", {{6, 2}, {7, 2}, {8, 2}, {9, 2}}, true},
        {"left of them in row 1", {{1, 1}, {2, 1}, {3, 1}, {4, 1}}, false},
        {"right of them in row 2", {{7, 2}, {8, 2}, {9, 2}, {10, 2}}, false},
        {"below them", {{4, 3}, {5, 3}, {6, 3}, {7, 3}}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        startGame(4);
        // Sets only the positions.
        place({c.cells[0], c.cells[1], c.cells[2], c.cells[3]});
        randoms = {0};  // an O next, should the game go on
        form->updateMatrix();
        EXPECT_EQ(game.cellAt(c.cells[3].x, c.cells[3].y), 1);
        EXPECT_EQ(game.gameOn, c.ends ? 0 : 1);
        EXPECT_EQ(game.ttmType, c.ends ? 0 : 1);
        EXPECT_EQ(form->ttm_fall->Enabled(), !c.ends);
        EXPECT_EQ(form->message_box->Visible(), c.ends);
    }
}

TEST_F(LockingTest, CellsAboveTheBoardAreNotWrittenAndTheGameEnds) {
    startGame(2);  // an L, with cell 1 on row 0
    // A copy, to show afterwards that the end of the game leaves the four positions as they were.
    const GameState before = game;
    form->updateMatrix();
    EXPECT_EQ(game.gameOn, 0);
    EXPECT_EQ(game.ttmType, 0);
    EXPECT_EQ(game.ttmTurn, 0);
    EXPECT_TRUE(CellsAre({before.ttmPos[0], before.ttmPos[1], before.ttmPos[2], before.ttmPos[3]}));
    // Nothing but the three board cells changed: the row-0 cell has no place to go.
    EXPECT_EQ(game.cellAt(5, 1) + game.cellAt(5, 2) + game.cellAt(6, 2), 3);
    // Sums the whole array, so a row-0 cell written to some other place would show up as a fourth.
    int occupied = 0;
    for (auto& column : game.matrixCells) {
        for (int v : column) occupied += v;
    }
    EXPECT_EQ(occupied, 3);
    EXPECT_FALSE(form->ttm_fall->Enabled());
    EXPECT_EQ(form->message_box_message->Caption(),
              "Game over!\r\nYou cleared 0 lines and reached level 1.\r\nPress \"Enter\" to "
              "restart.");
}

}  // namespace
