#include "GameFixture.h"

namespace {

constexpr int O = 1, I = 4;

// Lock-delay life cycle on the manual clock. An O spawned on rows 1-2 reaches rows 19-20
// after 18 gravity ticks; the 19th tick, at 19 000 ms, finds it resting on the floor.
class LockTimingTest : public GameTest {
  protected:
    bool locked() const { return game.cellAt(5, 20) == 1 || game.cellAt(4, 20) == 1; }
    // Runs the clock to `ms` after the start of the game.
    void until(std::int64_t ms) { advance(ms - (nowMs() - start)); }
    void begin(int type) {
        startGame(type);
        start = nowMs();
    }
    bool lockDelayRuns() const {
        EXPECT_EQ(form->ttm_move->Enabled(), form->ttm_move_max->Enabled());
        return form->ttm_move->Enabled();
    }
    std::int64_t start = 0;
};

TEST_F(LockTimingTest, LevelOneLocksOneLockDelayAfterLanding) {
    begin(O);
    until(18'999);
    EXPECT_TRUE(CellsAre({{5, 19}, {6, 19}, {6, 20}, {5, 20}}));
    EXPECT_FALSE(lockDelayRuns());
    until(19'000);
    EXPECT_TRUE(lockDelayRuns());
    until(19'499);
    EXPECT_FALSE(locked());
    until(19'500);
    EXPECT_TRUE(locked());
    EXPECT_FALSE(lockDelayRuns());
    // The next tetrimino falls one full gravity interval after the lock, not earlier.
    const Cell spawned = game.ttmPos[1];
    until(20'499);
    EXPECT_EQ(game.ttmPos[1].y, spawned.y);
    until(20'500);
    EXPECT_EQ(game.ttmPos[1].y, spawned.y + 1);
}

TEST_F(LockTimingTest, SlidingEveryFourHundredMillisecondsLocksAtTheMaximum) {
    begin(O);
    until(19'000);
    const char* dirs[] = {"left", "right"};
    for (int i = 1; i <= 4; ++i) {
        until(19'000 + 400 * i);
        form->moveTetrimino(dirs[i % 2]);
        ASSERT_FALSE(locked());
    }
    until(20'999);
    EXPECT_FALSE(locked());
    until(21'000);
    EXPECT_TRUE(locked());
}

TEST_F(LockTimingTest, FromLevelFourARestingTetriminoWaitsForTheMaximum) {
    begin(O);
    form->ttm_fall->SetEnabled(false);
    form->ttm_fall->SetInterval(250);
    form->ttm_move->SetInterval(350);
    form->ttm_fall->SetEnabled(true);
    start = nowMs();
    until(18 * 250);
    EXPECT_TRUE(CellsAre({{5, 19}, {6, 19}, {6, 20}, {5, 20}}));
    until(19 * 250);  // lands
    until(19 * 250 + 1999);
    EXPECT_FALSE(locked());
    until(19 * 250 + 2000);
    EXPECT_TRUE(locked());
}

TEST_F(LockTimingTest, SidewaysIntoALockedCellInTheAirStartsALockDelayThatEndsInAFall) {
    begin(O);
    lock(7, 1);
    form->moveTetrimino("right");  // (7, 1) blocks: stopped in the air
    EXPECT_EQ(game.ttmFree, 0);
    EXPECT_TRUE(lockDelayRuns());
    until(500);
    EXPECT_TRUE(CellsAre({{5, 2}, {6, 2}, {6, 3}, {5, 3}}));
    EXPECT_FALSE(lockDelayRuns());
    EXPECT_TRUE(form->ttm_fall->Enabled());
    // Gravity begins a fresh countdown from the lock-delay tick.
    until(1499);
    EXPECT_EQ(game.ttmPos[0].y, 2);
    until(1500);
    EXPECT_EQ(game.ttmPos[0].y, 3);
}

TEST_F(LockTimingTest, ARefusedTurnNeitherDelaysNorHastensTheLock) {
    begin(I);
    for (int i = 0; i < 20; ++i) form->moveTetrimino("down");
    start = nowMs();
    EXPECT_TRUE(lockDelayRuns());  // landed at 0
    lock(6, 17);                   // the upright I, lifted off the floor, would cover it
    until(200);
    form->turnTetrimino("right");
    EXPECT_EQ(game.ttmTurn, 2);
    EXPECT_TRUE(CellsAre({{4, 20}, {5, 20}, {6, 20}, {7, 20}}));
    until(499);
    EXPECT_FALSE(locked());
    until(500);
    EXPECT_TRUE(locked());
}

TEST_F(LockTimingTest, SoftDropOnARestingTetriminoRestartsTheDelayButNotGravity) {
    begin(O);
    until(19'000);  // landed by gravity
    until(19'300);
    form->moveTetrimino("down");
    until(19'799);
    EXPECT_FALSE(locked());
    until(19'800);
    EXPECT_TRUE(locked());
}

TEST_F(LockTimingTest, AfterAGameOverNoTickArrives) {
    begin(O);
    for (int x = 1; x <= kColumns; ++x) {
        for (int y = 3; y <= kRows; ++y) {
            if (x != 1) lock(x, y);  // no full row, nothing to clear
        }
    }
    until(1000);  // refused: lock delay
    until(1500);  // locked on rows 1-2: game over
    EXPECT_EQ(game.gameOn, 0);
    const auto ticks = app->GetStats().ticksDelivered;
    advance(3'600'000);
    EXPECT_EQ(app->GetStats().ticksDelivered, ticks);
}

}  // namespace
