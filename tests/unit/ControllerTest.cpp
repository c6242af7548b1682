// The controller's table in the game: each control gives its key's command, Start by whether a
// game runs, the Back and Start chord, repeats on the manual clock, a controller that goes
// away, a press shorter than a poll and the focus; driven through the headless backend's queue.
#include <functional>
#include <optional>
#include <vector>

#include "GameFixture.h"

namespace {

using fw::InputEvent;
using fw::PadButton;
using Kind = InputEvent::Kind;

constexpr int O = 1;
constexpr int T = 5;

// What a command can change, to compare a control's effect with its key's.
struct Outcome {
    Cell cells[4];
    int turn, type, gameOn, paused, help;
    bool fall, move;
    bool operator==(const Outcome& o) const {
        for (int i = 0; i < 4; ++i) {
            if (cells[i].x != o.cells[i].x || cells[i].y != o.cells[i].y) return false;
        }
        return turn == o.turn && type == o.type && gameOn == o.gameOn && paused == o.paused &&
               help == o.help && fall == o.fall && move == o.move;
    }
};

class ControllerTest : public GameTest {
  protected:
    void SetUp() override {
        GameTest::SetUp();
        drain();  // the window's focus, as it opened
    }

  public:
    // For the rows of the tables, which act on the fixture.
    using GameTest::advance;
    using GameTest::press;
    using GameTest::randoms;

    void push(Kind kind, int pad = 0, PadButton button = PadButton::DpadUp, float value = 0,
              fw::PadAxis axis = fw::PadAxis::LeftX) {
        InputEvent ev;
        ev.kind = kind;
        ev.pad = pad;
        ev.button = button;
        ev.axis = axis;
        ev.value = value;
        headless->Push(ev);
    }
    void drain() {
        while (auto ev = headless->WaitEvent(0)) app->Step(&*ev);
    }
    void down(PadButton b, int pad = 0) {
        push(Kind::PadButtonDown, pad, b);
        drain();
    }
    void up(PadButton b, int pad = 0) {
        push(Kind::PadButtonUp, pad, b);
        drain();
    }
    void tap(PadButton b, int pad = 0) {
        down(b, pad);
        up(b, pad);
    }
    void stick(fw::PadAxis axis, float value, int pad = 0) {
        push(Kind::PadAxisMoved, pad, PadButton::DpadUp, value, axis);
        drain();
    }
    void event(Kind kind, int pad = 0) {
        push(kind, pad);
        drain();
    }

    Outcome outcome() const {
        return {{game.ttmPos[0], game.ttmPos[1], game.ttmPos[2], game.ttmPos[3]},
                game.ttmTurn,
                game.ttmType,
                game.gameOn,
                game.gamePaused,
                game.helpShown,
                form->ttm_fall->Enabled(),
                form->ttm_move->Enabled()};
    }
    // A game of a T a few rows down, with room to turn and move either way.
    void midGame() {
        startGame(T);
        for (int i = 0; i < 5; ++i) form->moveTetrimino("down");
    }
};

// Each control, and the stick pushed each way, against the key it stands for (or no key).
TEST_F(ControllerTest, EachControlGivesTheCommandOfItsKey) {
    struct Row {
        const char* name;
        std::function<void(ControllerTest&)> control;
        std::optional<std::uint16_t> key;
    };
    auto button = [](PadButton b) { return [b](ControllerTest& t) { t.tap(b); }; };
    auto push = [](fw::PadAxis axis, float v) {
        return [axis, v](ControllerTest& t) {
            t.stick(axis, v);
            t.stick(axis, 0);
        };
    };
    const Row rows[] = {
        {"d-pad left", button(PadButton::DpadLeft), fw::VK_LEFT},
        {"d-pad right", button(PadButton::DpadRight), fw::VK_RIGHT},
        {"d-pad down", button(PadButton::DpadDown), fw::VK_DOWN},
        {"d-pad up", button(PadButton::DpadUp), fw::VK_UP},
        {"east", button(PadButton::East), fw::VK_UP},
        {"right shoulder", button(PadButton::RightShoulder), fw::VK_UP},
        {"south", button(PadButton::South), fw::VK_CONTROL},
        {"west", button(PadButton::West), fw::VK_CONTROL},
        {"left shoulder", button(PadButton::LeftShoulder), fw::VK_CONTROL},
        {"north", button(PadButton::North), fw::VK_SPACE},
        {"guide", button(PadButton::Guide), std::nullopt},
        {"stick left", push(fw::PadAxis::LeftX, -1), fw::VK_LEFT},
        {"stick right", push(fw::PadAxis::LeftX, 1), fw::VK_RIGHT},
        {"stick down", push(fw::PadAxis::LeftY, 1), fw::VK_DOWN},
        {"stick up", push(fw::PadAxis::LeftY, -1), std::nullopt},
        {"back (help, as it is let go)", button(PadButton::Back), fw::VK_F1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        randoms.push_back(T - 1);  // the hard drop's next tetrimino
        midGame();
        if (row.key) press(*row.key);
        const Outcome byKey = outcome();
        if (game.helpShown == 1) press(fw::VK_F1);

        randoms.push_back(T - 1);
        midGame();
        const Outcome before = outcome();
        row.control(*this);
        EXPECT_EQ(outcome(), byKey);
        if (row.key) {
            EXPECT_FALSE(outcome() == before) << "the command changed nothing";
        }
        if (game.helpShown == 1) press(fw::VK_F1);
    }
}

// Start is Esc while a game runs and Enter while none does; Back held with Start is Enter in
// every state, and its own help does not follow.
TEST_F(ControllerTest, StartAndTheChordActByWhetherAGameRuns) {
    struct Row {
        const char* from;
        std::vector<std::uint16_t> keys;  // from the start screen
        bool chord;
        int gameOn, paused, help;
        bool newGame;
    };
    const Row rows[] = {
        {"start screen", {}, false, 1, 0, 0, true},
        {"help screen", {fw::VK_F1}, false, 1, 0, 1, true},
        {"play", {fw::VK_RETURN}, false, 1, 1, 0, false},
        {"pause", {fw::VK_RETURN, fw::VK_ESCAPE}, false, 1, 0, 0, false},
        {"help pause", {fw::VK_RETURN, fw::VK_F1}, false, 1, 0, 1, false},
        {"game over", {fw::VK_RETURN, fw::VK_SPACE}, false, 1, 0, 0, true},
        {"chord on the start screen", {}, true, 1, 0, 0, true},
        {"chord in play", {fw::VK_RETURN}, true, 1, 0, 0, true},
        {"chord in pause", {fw::VK_RETURN, fw::VK_ESCAPE}, true, 1, 0, 0, true},
        {"chord in help pause", {fw::VK_RETURN, fw::VK_F1}, true, 1, 0, 1, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.from);
        for (fw::TTimer* timer : {form->ttm_fall, form->ttm_move, form->ttm_move_max}) {
            timer->SetEnabled(false);
        }
        game = GameState{};
        form->initApp(form);
        for (std::uint16_t key : row.keys) {
            if (key == fw::VK_RETURN) randoms.push_back(O - 1);
            if (key == fw::VK_SPACE) {
                // A hard drop onto a full stack ends the game.
                for (int x = 2; x <= kColumns; ++x) {
                    for (int y = 3; y <= kRows; ++y) lock(x, y);
                }
            }
            press(key);
        }
        lock(1, kRows);  // a cell only a new game clears
        randoms.push_back(O - 1);
        if (row.chord) down(PadButton::Back);
        tap(PadButton::Start);
        EXPECT_EQ(game.helpShown, row.help) << "help with Back still held";
        if (row.chord) up(PadButton::Back);
        EXPECT_EQ(game.gameOn, row.gameOn);
        EXPECT_EQ(game.gamePaused, row.paused);
        EXPECT_EQ(game.helpShown, row.help);
        EXPECT_EQ(game.cellAt(1, kRows) == 0, row.newGame);
    }
}

TEST_F(ControllerTest, BackShowsTheHelpAsItIsLetGoUnlessTheFocusWentMeanwhile) {
    down(PadButton::Back);
    EXPECT_EQ(game.helpShown, 0);
    up(PadButton::Back);
    EXPECT_EQ(game.helpShown, 1);
    tap(PadButton::Back);
    EXPECT_EQ(game.helpShown, 0);

    down(PadButton::Back);
    event(Kind::FocusLost);
    event(Kind::FocusGained);
    up(PadButton::Back);
    EXPECT_EQ(game.helpShown, 0);
    // The chord's Back is its own after the cancel: Start alone starts a game, no chord.
    randoms.push_back(O - 1);
    tap(PadButton::Start);
    EXPECT_EQ(game.gameOn, 1);
    tap(PadButton::Start);
    EXPECT_EQ(game.gamePaused, 1);
}

// On the manual clock, at the backend's delay and interval: directions and soft drop repeat
// until let go, turns and the hard drop act once however long they are held.
TEST_F(ControllerTest, HeldDirectionsRepeatAndTurnsDoNot) {
    headless->SetPadRepeat({200'000, 40'000});
    midGame();
    const int column = game.ttmPos[0].x;
    down(PadButton::DpadRight);
    EXPECT_EQ(game.ttmPos[0].x, column + 1);
    advance(199);
    EXPECT_EQ(game.ttmPos[0].x, column + 1);
    advance(1);
    EXPECT_EQ(game.ttmPos[0].x, column + 2);
    advance(40);
    EXPECT_EQ(game.ttmPos[0].x, column + 3);
    up(PadButton::DpadRight);
    advance(200);
    EXPECT_EQ(game.ttmPos[0].x, column + 3);

    const int row = game.ttmPos[0].y;
    stick(fw::PadAxis::LeftY, 0.9f);
    advance(240);
    EXPECT_EQ(game.ttmPos[0].y, row + 3) << "soft drop by the stick, twice repeated";
    stick(fw::PadAxis::LeftY, 0.1f);

    const int turn = game.ttmTurn;
    down(PadButton::East);
    advance(500);
    EXPECT_EQ(game.ttmTurn, turn % 4 + 1);
    up(PadButton::East);

    randoms.push_back(O - 1);
    down(PadButton::North);
    const Outcome dropped = outcome();
    EXPECT_EQ(game.ttmType, O);
    advance(300);
    EXPECT_EQ(outcome(), dropped) << "the hard drop repeated";
}

TEST_F(ControllerTest, APressShorterThanAPollCountsOnce) {
    midGame();
    const int column = game.ttmPos[0].x;
    push(Kind::PadButtonDown, 0, PadButton::DpadLeft);
    push(Kind::PadButtonUp, 0, PadButton::DpadLeft);
    push(Kind::PadAxisMoved, 0, PadButton::DpadUp, -1.0f);
    push(Kind::PadAxisMoved, 0, PadButton::DpadUp, 0.0f);
    drain();
    EXPECT_EQ(game.ttmPos[0].x, column - 2);
    advance(1000);
    EXPECT_EQ(game.ttmPos[0].x, column - 2);
}

// A controller that goes away mid-game releases what it held and pauses the game it played;
// one that played no part in the running game changes nothing.
TEST_F(ControllerTest, AControllerThatGoesAwayPausesTheGameItPlayed) {
    struct Row {
        const char* name;
        std::function<void(ControllerTest&)> before;
        int paused;
    };
    const Row rows[] = {
        {"held left in play",
         [](ControllerTest& t) {
             t.down(PadButton::DpadLeft);
             t.advance(320);
         },
         1},
        {"began the game with Back and Start",
         [](ControllerTest& t) {
             t.randoms.push_back(T - 1);
             t.down(PadButton::Back);
             t.tap(PadButton::Start);
             t.up(PadButton::Back);
         },
         1},
        {"paused already",
         [](ControllerTest& t) {
             t.tap(PadButton::DpadLeft);
             t.press(fw::VK_ESCAPE);
         },
         1},
        {"never used", [](ControllerTest&) {}, 0},
        {"played only the game before",
         [](ControllerTest& t) {
             t.tap(PadButton::DpadLeft);
             t.randoms.push_back(T - 1);
             t.press(fw::VK_RETURN);
         },
         0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        midGame();
        // Pad 0 goes; pad 3 plays on.
        event(Kind::PadAdded, 0);
        event(Kind::PadAdded, 3);
        row.before(*this);
        const int column = game.ttmPos[0].x;
        event(Kind::PadRemoved, 0);
        EXPECT_EQ(game.gamePaused, row.paused);
        if (game.gamePaused == 1) press(fw::VK_ESCAPE);
        advance(400);
        EXPECT_EQ(game.ttmPos[0].x, column) << "a direction left repeating";
        tap(PadButton::DpadRight, 3);
        EXPECT_EQ(game.ttmPos[0].x, column + 1) << "the other pad plays on";
        event(Kind::PadRemoved, 3);
    }
}

// Controllers act only while the window has the focus; a control held as it comes presses
// nothing until pressed again.
TEST_F(ControllerTest, ControlsActOnlyWithTheFocus) {
    midGame();
    const int column = game.ttmPos[0].x;
    event(Kind::FocusLost);
    tap(PadButton::DpadLeft);
    tap(PadButton::Start);
    EXPECT_EQ(outcome().cells[0].x, column);
    EXPECT_EQ(game.gamePaused, 0);

    down(PadButton::DpadLeft);
    event(Kind::FocusGained);
    advance(500);
    up(PadButton::DpadLeft);
    EXPECT_EQ(game.ttmPos[0].x, column);
    tap(PadButton::DpadLeft);
    EXPECT_EQ(game.ttmPos[0].x, column - 1);

    down(PadButton::DpadLeft);
    event(Kind::FocusLost);
    advance(1000 - 1);
    EXPECT_EQ(game.ttmPos[0].x, column - 2) << "repeats after the focus went";
}

}  // namespace
