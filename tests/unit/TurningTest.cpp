/*
 * Checks how a tetrimino is created and turned, also when the new place is taken. Tests write a
 * type, a turn state and four cells straight into the shared game state with Falling, or let
 * startGame and createTetrimino do it, then turn through the form and read ttmPos, ttmTurn and
 * ttmFree. A turn derives a base point from the current cells, lays the new shape's 4 x 4 box
 * there and, if need be, shifts it off a wall or up by as many as three rows. Expected shapes come
 * mainly from the pictures below, through Shape.
 */
#include "GameFixture.h"
#include "rules/Catalogue.h"

namespace {

using TurningTest = GameTest;

// A tetrimino of `type` in turn state `turn` on the given cells.
void Falling(int type, int turn, std::initializer_list<Cell> cells) {
    // Nothing is checked or drawn, and ttmFree and the board stay as they are. At most four cells
    // may be given.
    game.ttmType = type;
    game.ttmTurn = turn;
    int i = 0;
    for (const Cell& c : cells) game.ttmPos[i++] = c;
}

constexpr int O = 1, L = 2, J = 3, I = 4, T = 5, Z = 6, S = 7;

// The turn states of every type drawn as their 4 x 4 boxes, rows from the top separated by
// slashes; a digit is the number of the cell in that place.
const char* const kShapePictures[7][4] = {
    {"12.. / 43.. / .... / ....", "12.. / 43.. / .... / ....", "12.. / 43.. / .... / ....",
     "12.. / 43.. / .... / ...."},
    {".1.. / .2.. / .34. / ....", ".... / 321. / 4... / ....", "43.. / .2.. / .1.. / ....",
     "..4. / 123. / .... / ...."},
    {".1.. / .2.. / 43.. / ....", "4... / 321. / .... / ....", ".34. / .2.. / .1.. / ....",
     ".... / 123. / ..4. / ...."},
    {".... / .... / 1234 / ....", "..1. / ..2. / ..3. / ..4.", ".... / 1234 / .... / ....",
     ".1.. / .2.. / .3.. / .4.."},
    {".... / 123. / .4.. / ....", ".1.. / 42.. / .3.. / ....", ".4.. / 321. / .... / ....",
     ".3.. / .24. / .1.. / ...."},
    {".... / 12.. / .34. / ....", ".1.. / 32.. / 4... / ....", "43.. / .21. / .... / ....",
     "..4. / .23. / .1.. / ...."},
    {".... / .21. / 43.. / ....", "4... / 32.. / .1.. / ....", ".34. / 12.. / .... / ....",
     ".1.. / .23. / ..4. / ...."},
};

// The board cells of `type` in turn state `turn` drawn with its box's top-left cell at
// `base` plus (1, 1).
std::array<Cell, 4> Shape(int type, int turn, Cell base) {
    std::array<Cell, 4> cells{};
    int x = 1, y = 1;
    // A slash starts the next row, a dot skips a column, a digit stores its cell under its own
    // number, and blanks fall through without moving. T in state 1 at base (3, 8) has 1 in column
    // 1 of row 2, giving (4, 10), and 4 in column 2 of row 3, giving (5, 11).
    for (const char* p = kShapePictures[type - 1][turn - 1]; *p; ++p) {
        if (*p == '/') {
            x = 1;
            ++y;
        } else if (*p == '.') {
            ++x;
        } else if (*p >= '1' && *p <= '4') {
            cells[*p - '1'] = {base.x + x++, base.y + y};
        }
    }
    return cells;
}

void Falling(int type, int turn, const std::array<Cell, 4>& cells) {
    game.ttmType = type;
    game.ttmTurn = turn;
    std::copy(cells.begin(), cells.end(), game.ttmPos);
}

::testing::AssertionResult StandsOn(const std::array<Cell, 4>& want) {
    return CellsAre({want[0], want[1], want[2], want[3]});
}

TEST_F(TurningTest, SpawnsEachTypeInStateOneOnAnEmptyBoard) {
    struct Case {
        char letter;
        fw::TColor color;
        std::initializer_list<Cell> cells;
    };
    // In the order of the type numbers, since the loop takes cases[type - 1]. L and J start with
    // cell 1 in row 0, above the board.
    const Case cases[] = {
        {'O', fw::RGB(230, 195, 55), {{5, 1}, {6, 1}, {6, 2}, {5, 2}}},
        {'L', fw::RGB(230, 55, 55), {{5, 0}, {5, 1}, {5, 2}, {6, 2}}},
        {'J', fw::RGB(55, 207, 230), {{5, 0}, {5, 1}, {5, 2}, {4, 2}}},
        {'I', fw::RGB(230, 121, 55), {{4, 1}, {5, 1}, {6, 1}, {7, 1}}},
        {'T', fw::RGB(55, 109, 230), {{4, 1}, {5, 1}, {6, 1}, {5, 2}}},
        {'Z', fw::RGB(106, 40, 152), {{4, 1}, {5, 1}, {5, 2}, {6, 2}}},
        {'S', fw::RGB(55, 230, 88), {{6, 1}, {5, 1}, {5, 2}, {4, 2}}},
    };
    for (int type = 1; type <= 7; ++type) {
        const Case& c = cases[type - 1];
        SCOPED_TRACE(c.letter);
        EXPECT_EQ(TypeOf(type).letter, c.letter);
        startGame(type);
        EXPECT_EQ(game.ttmType, type);
        EXPECT_EQ(game.ttmTurn, 1);
        EXPECT_EQ(game.ttmFree, 1);
        EXPECT_EQ(game.ttmColor, c.color);
        EXPECT_TRUE(CellsAre(c.cells));
        EXPECT_TRUE(form->ttm_fall->Enabled());
        EXPECT_FALSE(form->ttm_move->Enabled());
    }
}

TEST_F(TurningTest, TurnsAboutTheBasePointOfEachType) {
    struct Case {
        const char* what;
        int type, turn;
        std::initializer_list<Cell> cells;
        const char* direction;
        std::initializer_list<Cell> want;
        int wantTurn;
    };
    // No shape here meets an edge or a locked cell, so the base point alone decides. For the L it
    // is cell 2 minus (2, 2), (3, 8), and state 2 puts cell 1 at (3 + 3, 8 + 2) = (6, 10).
    const Case cases[] = {
        {"L right about cell 2 at (5, 10)",
         L,
         1,
         {{5, 9}, {5, 10}, {5, 11}, {6, 11}},
         "right",
         {{6, 10}, {5, 10}, {4, 10}, {4, 11}},
         2},
        {"I right keeps its box",
         I,
         1,
         {{4, 10}, {5, 10}, {6, 10}, {7, 10}},
         "right",
         {{6, 8}, {6, 9}, {6, 10}, {6, 11}},
         2},
        {"O stays in place",
         O,
         3,
         {{4, 4}, {5, 4}, {5, 5}, {4, 5}},
         "left",
         {{4, 4}, {5, 4}, {5, 5}, {4, 5}},
         2},
        {"right from state 4 wraps to 1",
         T,
         4,
         {{5, 11}, {5, 10}, {5, 9}, {6, 10}},
         "right",
         {{4, 10}, {5, 10}, {6, 10}, {5, 11}},
         1},
        {"left from state 1 wraps to 4",
         T,
         1,
         {{4, 10}, {5, 10}, {6, 10}, {5, 11}},
         "left",
         {{5, 11}, {5, 10}, {5, 9}, {6, 10}},
         4},
        {"an unknown direction turns into state 1",
         T,
         3,
         {{6, 10}, {5, 10}, {4, 10}, {5, 9}},
         "Right",
         {{4, 10}, {5, 10}, {6, 10}, {5, 11}},
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Falling(c.type, c.turn, c.cells);
        form->turnTetrimino(c.direction);
        EXPECT_TRUE(CellsAre(c.want));
        EXPECT_EQ(game.ttmTurn, c.wantTurn);
    }
}

TEST_F(TurningTest, EveryTypeTakesEachOfItsFourShapes) {
    const Cell base{3, 8};  // far from the walls and the floor: no kick
    for (int type = 1; type <= 7; ++type) {
        for (int turn = 1; turn <= 4; ++turn) {
            SCOPED_TRACE(testing::Message() << TypeOf(type).letter << " into state " << turn);
            // State 1 is reached from 4, the others from the state before.
            const int from = turn == 1 ? 4 : turn - 1;
            Falling(type, from, Shape(type, from, base));
            form->turnTetrimino("right");
            EXPECT_EQ(game.ttmTurn, turn);
            EXPECT_TRUE(StandsOn(Shape(type, turn, base)));
        }
    }
}

TEST_F(TurningTest, EachTypeFindsItsBasePointFromItsOwnCell) {
    // Cells that form no shape, so that only the cell the rule takes decides where the new
    // shape stands.
    const std::array<Cell, 4> scattered{{{4, 6}, {6, 12}, {2, 3}, {8, 16}}};
    struct Case {
        int type, turn;
        Cell base;
    };
    const Case cases[] = {
        {O, 1, {3, 5}},   // cell 1 minus (1, 1)
        {L, 1, {4, 10}},  // cell 2 minus (2, 2)
        {J, 2, {4, 10}}, {T, 3, {4, 10}}, {Z, 4, {4, 10}},
        {S, 1, {4, 10}}, {I, 1, {3, 3}},  // cell 1 minus its offset in the stored turn state
        {I, 2, {1, 5}},  {I, 3, {3, 4}},  {I, 4, {2, 5}},
        {I, 0, {4, 10}},  // no turn state: cell 2 minus (2, 2)
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << TypeOf(c.type).letter << " in state " << c.turn);
        Falling(c.type, c.turn, scattered);
        // Asks for state 1 directly, so the stored state matters only for finding the base.
        form->setTetriminoTurn(1);
        EXPECT_TRUE(StandsOn(Shape(c.type, 1, c.base)));
    }
}

TEST_F(TurningTest, KicksOffWallsAndLiftsOutOfTheFloorAndLockedCells) {
    struct Case {
        const char* what;
        std::vector<int> lockedRows;  // full rows
        std::vector<Cell> locked;
        int turn;
        std::initializer_list<Cell> cells;
        const char* direction;
        std::initializer_list<Cell> want;
        int free = 1;
    };
    // At the right wall the base is (10 - 2, 5 - 1) = (8, 4); state 1 would fill columns 9 to 12
    // and is moved two to the left. The floor case would fill rows 18 to 21 and rises by one. With
    // (3, 12) and (4, 12) locked, row 11 would be free, yet the second cell looks beyond the row
    // already gained, and the shape ends in row 10.
    const Case cases[] = {
        {"floor lift",
         {},
         {},
         1,
         {{3, 20}, {4, 20}, {5, 20}, {6, 20}},
         "right",
         {{5, 17}, {5, 18}, {5, 19}, {5, 20}}},
        {"lift off a locked row",
         {20},
         {},
         1,
         {{3, 19}, {4, 19}, {5, 19}, {6, 19}},
         "right",
         {{5, 16}, {5, 17}, {5, 18}, {5, 19}}},
        {"a free cell not beyond the lift does not end the search",
         {},
         {{3, 12}, {4, 12}},
         2,
         {{5, 10}, {5, 11}, {5, 12}, {5, 13}},
         "left",
         {{3, 10}, {4, 10}, {5, 10}, {6, 10}}},
        {"wall kick above the board",
         {},
         {},
         2,
         {{1, -1}, {1, 0}, {1, 1}, {1, 2}},
         "right",
         {{1, 0}, {2, 0}, {3, 0}, {4, 0}}},
        {"wall kick at the right wall",
         {},
         {},
         4,
         {{10, 5}, {10, 6}, {10, 7}, {10, 8}},
         "right",
         {{7, 7}, {8, 7}, {9, 7}, {10, 7}}},
        {"a lift of all three rows",
         {},
         {{3, 12}, {3, 11}, {3, 10}},
         2,
         {{5, 10}, {5, 11}, {5, 12}, {5, 13}},
         "left",
         {{3, 9}, {4, 9}, {5, 9}, {6, 9}}},
        {"no lift of four rows: the turn is refused on the locked cell",
         {},
         {{3, 12}, {3, 11}, {3, 10}, {3, 9}},
         2,
         {{5, 10}, {5, 11}, {5, 12}, {5, 13}},
         "left",
         {{5, 10}, {5, 11}, {5, 12}, {5, 13}},
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (auto& column : game.matrixCells) std::fill(std::begin(column), std::end(column), 0);
        for (int row : c.lockedRows) fillRow(row);
        for (const Cell& l : c.locked) lock(l.x, l.y);
        Falling(I, c.turn, c.cells);
        form->turnTetrimino(c.direction);
        EXPECT_TRUE(CellsAre(c.want));
        EXPECT_EQ(game.ttmFree, c.free);
    }
}

TEST_F(TurningTest, NewIWalksToTheWallAndTurnsThere) {
    startGame(I);
    form->turnTetrimino("right");
    EXPECT_TRUE(CellsAre({{6, -1}, {6, 0}, {6, 1}, {6, 2}}));
    for (int i = 0; i < 5; ++i) form->moveTetrimino("left");
    EXPECT_TRUE(CellsAre({{1, -1}, {1, 0}, {1, 1}, {1, 2}}));
    // The flat shape would span columns -1 to 2 and is pushed two to the right; its row 0 lies
    // above the board.
    form->turnTetrimino("right");
    EXPECT_TRUE(CellsAre({{1, 0}, {2, 0}, {3, 0}, {4, 0}}));
}

TEST_F(TurningTest, RefusedTurnStoresTheStateAndTheIBaseFollowsIt) {
    lock(6, 8);
    Falling(I, 1, {{4, 10}, {5, 10}, {6, 10}, {7, 10}});
    form->turnTetrimino("right");
    EXPECT_TRUE(CellsAre({{4, 10}, {5, 10}, {6, 10}, {7, 10}}));
    EXPECT_EQ(game.ttmTurn, 2);
    EXPECT_EQ(game.ttmFree, 0);
    EXPECT_FALSE(form->ttm_move->Enabled());  // a turn never starts the lock delay
    // The stored state is now 2 although the cells still lie flat, so the base is (4 - 3, 10 - 1)
    // = (1, 9), and state 3 lands in row 11, two columns further left.
    form->turnTetrimino("right");
    EXPECT_TRUE(CellsAre({{2, 11}, {3, 11}, {4, 11}, {5, 11}}));
    EXPECT_EQ(game.ttmTurn, 3);
}

TEST_F(TurningTest, RefusedSpawnPlacementBuildsTheIFromThePreviousCells) {
    startGame(O);
    lock(1, 19, game.ttmColor);
    lock(2, 19, game.ttmColor);
    lock(2, 20, game.ttmColor);
    lock(1, 20, game.ttmColor);
    lock(4, 1);
    place({{1, 19}, {2, 19}, {2, 20}, {1, 20}});
    game.ttmType = 0;
    game.ttmTurn = 0;
    randoms = {I - 1};
    form->createTetrimino();
    EXPECT_EQ(game.ttmType, I);
    // The base is (2 - 2, 19 - 2) = (0, 17), which means row 20. Rows 20 and 19 are locked in
    // columns 1 and 2, and the lift goes the full three rows to 17.
    EXPECT_TRUE(CellsAre({{1, 17}, {2, 17}, {3, 17}, {4, 17}}));
}

TEST_F(TurningTest, RefusedSpawnTurnLeavesASingleSquareUntilTurned) {
    startGame(O);
    for (auto& column : game.matrixCells) std::fill(std::begin(column), std::end(column), 0);
    // Cell 1 of a new T goes here; the starting place (5, 1) itself stays free.
    lock(4, 1);
    game.ttmType = 0;
    game.ttmTurn = 0;
    randoms = {T - 1};
    form->createTetrimino();
    EXPECT_TRUE(CellsAre({{5, 1}, {5, 1}, {5, 1}, {5, 1}}));
    for (int i = 0; i < 9; ++i) form->moveTetrimino("down");
    EXPECT_TRUE(CellsAre({{5, 10}, {5, 10}, {5, 10}, {5, 10}}));
    // All four cells are equal, but cell 2 still gives a base, (5 - 2, 10 - 2) = (3, 8), from
    // which the T unfolds. The refused turn had stored state 1, so this one leads to 2.
    form->turnTetrimino("right");
    EXPECT_TRUE(CellsAre({{5, 9}, {5, 10}, {5, 11}, {4, 10}}));
    EXPECT_EQ(game.ttmTurn, 2);
}

TEST_F(TurningTest, CreationDoesNothingWhileATetriminoFalls) {
    startGame(T);
    const Cell before = game.ttmPos[0];
    randoms = {O - 1};
    form->createTetrimino();
    EXPECT_EQ(game.ttmType, T);
    EXPECT_EQ(game.ttmPos[0].x, before.x);
}

TEST_F(TurningTest, FourTurnsOrLeftThenRightReturnToTheStart) {
    for (int type = 1; type <= 7; ++type) {
        SCOPED_TRACE(TypeOf(type).letter);
        for (const char* dir : {"right", "left"}) {
            // The empty list sets no cells; the loop below fills them from the first state in the
            // catalogue.
            Falling(type, 1, {});
            const Cell base{3, 8};
            for (int i = 0; i < 4; ++i) {
                const Cell& off = TypeOf(type).shapes[0][i];
                game.ttmPos[i] = {base.x + off.x, base.y + off.y};
            }
            const GameState start = game;
            for (int i = 0; i < 4; ++i) form->turnTetrimino(dir);
            EXPECT_TRUE(
                CellsAre({start.ttmPos[0], start.ttmPos[1], start.ttmPos[2], start.ttmPos[3]}));
            // Starts from state 1, so the left turn wraps to 4 and the right turn wraps back.
            form->turnTetrimino("left");
            form->turnTetrimino("right");
            EXPECT_TRUE(
                CellsAre({start.ttmPos[0], start.ttmPos[1], start.ttmPos[2], start.ttmPos[3]}));
            EXPECT_EQ(game.ttmTurn, 1);
        }
    }
}

TEST_F(TurningTest, AnOTurnedDuringTheLockDelayKeepsItsCellsAndRestartsIt) {
    startGame(O);
    // The O starts in rows 1 and 2; 18 steps bring it to 19 and 20.
    for (int i = 0; i < 18; ++i) form->moveTetrimino("down");
    form->moveTetrimino("down");  // onto the floor at 0 ms: lock delay runs
    ASSERT_TRUE(form->ttm_move->Enabled());
    advance(400);
    form->turnTetrimino("right");
    EXPECT_TRUE(CellsAre({{5, 19}, {6, 19}, {6, 20}, {5, 20}}));
    // The count runs afresh from 400 ms and ends at 900; without the restart the O would have been
    // locked at 500.
    advance(499);
    EXPECT_EQ(game.ttmType, O);  // not yet locked: the turn restarted the 500 ms delay
    advance(1);
    EXPECT_EQ(game.cellAt(5, 20), 1);  // locked at 900 ms
}

}  // namespace
