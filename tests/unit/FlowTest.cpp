/*
 * Checks the game's flow from the keyboard: which screen or mode a key leads to, and what keys,
 * hard drops, pauses and new games do to the board, the timers and the painted words. The fixture
 * plays a fresh game into a wanted state with reach(), and observed() reads the state back from
 * the game's flags and the message box. Time is a manual clock, so timers fire only when a test
 * advances it. Tests that loop over cases rebuild the game with TearDown and SetUp before each
 * case, then start it, since the cases would otherwise inherit each other's board.
 */
#include <functional>
#include <optional>

#include "GameFixture.h"
#include "control/Texts.h"

namespace {

// Types count from 1, while the random source counts from 0: startGame(O) queues a 0.
constexpr int O = 1;

// The order is that of the names in Name(), which indexes them by the enumerator's value.
enum class State {
    Start,
    HelpScreen,
    GameOver,
    GameOverHelpFlag,
    Play,
    Pause,
    HelpPause,
    HelpPlay,
    PlayHelpFlag,
    PauseHelpFlag,
};

// A state added to the enum needs its name at the same position here, or the lookup gives a wrong
// name or reads past the array.
const char* Name(State s) {
    constexpr const char* names[] = {"Start screen",
                                     "Help screen",
                                     "Game-over screen",
                                     "Game-over screen with help flag",
                                     "Play",
                                     "Pause",
                                     "Help pause",
                                     "Help play",
                                     "Play with help flag",
                                     "Pause with help flag"};
    return names[static_cast<int>(s)];
}

// What the message box shows, reduced to the kinds that observed() needs to tell states with equal
// flags apart.
enum class Message { None, Prompt, Help, GameOver, Paused };

class FlowTest : public GameTest {
  protected:
    // Ends the running game: the board is filled up to row 3 without a full row, and the
    // tetrimino at the top is dropped where it stands.
    void playToGameOver() {
        // Column 1 stays empty, so no row is full and nothing is cleared. Row 3 is locked right
        // under an O spawned on rows 1 and 2, so the hard drop has nowhere to fall.
        for (int x = 2; x <= kColumns; ++x) {
            for (int y = 3; y <= kRows; ++y) lock(x, y);
        }
        press(fw::VK_SPACE);
    }

    // Expects a game just set up, in the start state. Longer paths build on shorter ones:
    // PauseHelpFlag goes through HelpPlay, Pause and Play, which makes the keys Enter, Esc, F1,
    // Esc.
    void reach(State s) {
        switch (s) {
            case State::Start:
                return;
            case State::HelpScreen:
                return press(fw::VK_F1);
            case State::GameOver:
                startGame(O);
                return playToGameOver();
            case State::GameOverHelpFlag:
                // Opening the help first sets the help flag, and starting a game keeps it, so it
                // is still set when that game ends.
                reach(State::HelpScreen);
                startGame(O);
                return playToGameOver();
            case State::Play:
                startGame(O);
                if (resting_) {
                    // An O spawned on rows 1 and 2 stands on rows 19 and 20 after 18 moves. The
                    // moves after that are refused by the floor, and such a refusal is what starts
                    // the lock delay.
                    for (int i = 0; i < 20; ++i) form->moveTetrimino("down");
                }
                return;
            case State::Pause:
                reach(State::Play);
                return press(fw::VK_ESCAPE);
            case State::HelpPause:
                reach(State::Play);
                return press(fw::VK_F1);
            case State::HelpPlay:
                reach(State::Pause);
                return press(fw::VK_F1);
            case State::PlayHelpFlag:
                reach(State::HelpPause);
                return press(fw::VK_ESCAPE);
            case State::PauseHelpFlag:
                reach(State::HelpPlay);
                return press(fw::VK_ESCAPE);
        }
    }

    Message message() const {
        // Visibility comes first, so a caption still held by a hidden box does not count as a
        // message.
        if (!form->message_box->Visible()) return Message::None;
        const std::string& text = form->message_box_message->Caption();
        if (text == "press Enter to start") return Message::Prompt;
        if (text == kHelpText) return Message::Help;
        if (text == kPausedText) return Message::Paused;
        // Only the beginning is compared, so the text that follows it may vary.
        if (text.rfind("Game over!", 0) == 0) return Message::GameOver;
        ADD_FAILURE() << "unexpected message " << text;
        return Message::None;
    }

    // The flow state from the flags and the message on screen.
    std::optional<State> observed() const {
        const Message m = message();
        // Packs three flags of 0 or 1 into one number: game on is 4, paused 2, help flag 1. A
        // paused game with the help flag gives 4 + 2 + 1 = 7, and the message then decides between
        // HelpPause and PauseHelpFlag.
        const int flags = game.gameOn * 4 + game.gamePaused * 2 + game.helpShown;
        switch (flags) {
            case 0:
                if (m == Message::Prompt) return State::Start;
                if (m == Message::GameOver) return State::GameOver;
                break;
            case 1:
                if (m == Message::Help) return State::HelpScreen;
                if (m == Message::GameOver) return State::GameOverHelpFlag;
                break;
            case 4:
                if (m == Message::None) return State::Play;
                break;
            case 6:
                if (m == Message::Paused) return State::Pause;
                break;
            case 7:
                if (m == Message::Help) return State::HelpPause;
                if (m == Message::Paused) return State::PauseHelpFlag;
                break;
            case 5:
                if (m == Message::Help) return State::HelpPlay;
                if (m == Message::None) return State::PlayHelpFlag;
                break;
        }
        // Reached by flags and a message that do not belong together, such as 4 with the paused
        // text, and by flag values without a case, such as paused without a game.
        return std::nullopt;
    }

    // The window's words passed on with a frame are what it paints: the message shown, or
    // none, and each side panel's heading and value.
    void expectWordsAsPainted() {
        // The words travel with a frame, so a pending change has to be presented before they are
        // read back.
        app->PresentIfDirty();
        const bool shown = form->message_box->Visible();
        EXPECT_EQ(headless->SpokenNow("message"),
                  shown ? form->message_box_message->Caption() : "");
        EXPECT_EQ(headless->SpokenNow("level"), "Level: " + form->current_level->Caption());
        EXPECT_EQ(headless->SpokenNow("left"), "Left: " + form->next_level->Caption());
    }

    // The timers as each flow state has them between events: gravity runs while the game is
    // played, and the lock-delay pair too if the tetrimino rests.
    void expectTimersOf(State s, bool resting) const {
        // The expectation follows the game's flags; the state passed in only labels a failure.
        // HelpPlay therefore counts as running, though the help text is on screen.
        const bool running = game.gameOn == 1 && game.gamePaused != 1;
        EXPECT_EQ(form->ttm_fall->Enabled(), running) << Name(s);
        EXPECT_EQ(form->ttm_move->Enabled(), running && resting) << Name(s);
        EXPECT_EQ(form->ttm_move_max->Enabled(), running && resting) << Name(s);
    }

    // Whether reaching a state with a game lands its tetrimino on the floor first.
    bool resting_ = false;
};

// Takes each of the ten states with four keys, once with a falling and once with a resting
// tetrimino: 80 runs, each in a game of its own.
TEST_F(FlowTest, EveryStateAndKeyLeadsWhereTheFlowTableSays) {
    using S = State;
    // From one state, the state that each key must lead to. The last key stands for the play keys,
    // and playActs tells whether it may move the tetrimino.
    struct Row {
        State from;
        State enter, f1, esc, play;
        bool playActs;
    };
    const Row table[] = {
        {S::Start, S::Play, S::HelpScreen, S::Start, S::Start, false},
        {S::HelpScreen, S::PlayHelpFlag, S::Start, S::HelpScreen, S::HelpScreen, false},
        {S::GameOver, S::Play, S::HelpScreen, S::GameOver, S::GameOver, false},
        {S::GameOverHelpFlag, S::PlayHelpFlag, S::Start, S::GameOverHelpFlag, S::GameOverHelpFlag,
         false},
        {S::Play, S::Play, S::HelpPause, S::Pause, S::Play, true},
        {S::Pause, S::Play, S::HelpPlay, S::Play, S::Pause, false},
        {S::HelpPause, S::PlayHelpFlag, S::Play, S::PlayHelpFlag, S::HelpPause, false},
        {S::HelpPlay, S::PlayHelpFlag, S::Pause, S::PauseHelpFlag, S::HelpPlay, true},
        {S::PlayHelpFlag, S::PlayHelpFlag, S::Pause, S::PauseHelpFlag, S::PlayHelpFlag, true},
        {S::PauseHelpFlag, S::PlayHelpFlag, S::Play, S::PlayHelpFlag, S::PauseHelpFlag, false},
    };
    for (const bool resting : {false, true})
        for (const Row& row : table) {
            const std::pair<std::uint16_t, State> keys[] = {{fw::VK_RETURN, row.enter},
                                                            {fw::VK_F1, row.f1},
                                                            {fw::VK_ESCAPE, row.esc},
                                                            {fw::VK_LEFT, row.play}};
            for (const auto& [key, want] : keys) {
                SCOPED_TRACE(testing::Message() << Name(row.from) << ", key " << key
                                                << (resting ? ", tetrimino resting" : ""));
                // The framework sets the fixture up once per test, so each run renews the game by
                // hand. The queue of random values is not emptied by this.
                TearDown();
                SetUp();
                // Must be set before reach(), which reads it when it enters Play.
                resting_ = resting;
                reach(row.from);
                ASSERT_EQ(observed(), row.from) << "could not reach the state";
                expectTimersOf(row.from, resting);
                const int column = game.ttmPos[0].x;
                // This cell is locked by playToGameOver() and empty in the other states, so it
                // shows whether a key cleared the board.
                const int lockedBefore = game.cellAt(2, 20);
                press(key);
                const auto got = observed();
                ASSERT_TRUE(got.has_value());
                EXPECT_STREQ(Name(*got), Name(want));
                expectWordsAsPainted();
                // A new game brings a new tetrimino, falling; every other key keeps the lock
                // delay as it was, across a pause too.
                expectTimersOf(want, resting && key != fw::VK_RETURN);
                if (key == fw::VK_LEFT) {
                    EXPECT_EQ(game.ttmPos[0].x, row.playActs ? column - 1 : column);
                }
                // Enter leads to Play or PlayHelpFlag in every row, even from a running game, so
                // the board, the level and the intervals must be those of a new game each time.
                if (key == fw::VK_RETURN) {
                    EXPECT_EQ(game.cellAt(2, 20), 0);  // a new, empty board
                    EXPECT_EQ(form->current_level->Caption(), "1");
                    EXPECT_EQ(form->next_level->Caption(), "4");
                    EXPECT_EQ(form->ttm_fall->Interval(), 1000u);
                    EXPECT_EQ(form->ttm_move->Interval(), 500u);
                    EXPECT_EQ(form->ttm_move_max->Interval(), 2000u);
                } else if (key != fw::VK_LEFT) {
                    EXPECT_EQ(game.cellAt(2, 20), lockedBefore);
                }
            }
        }
}

TEST_F(FlowTest, NewGameKeepsWhatTheResetLeavesAlone) {
    startGame(O);
    game.bgRed = 11;
    game.moveWasEnabled = 1;
    game.moveMaxWasEnabled = 1;
    game.helpShown = 1;
    const fw::TColor color = game.ttmColor;
    for (int i = 0; i < 20; ++i) form->moveTetrimino("down");  // resting: lock delay runs
    ASSERT_TRUE(form->ttm_move->Enabled());
    // A type other than the first game's, as the colour compared below is expected to change with
    // it.
    startGame(3);
    EXPECT_EQ(game.bgRed, 11);
    EXPECT_EQ(game.helpShown, 1);
    EXPECT_EQ(game.moveWasEnabled, 1);
    EXPECT_NE(game.ttmColor, color);  // the new tetrimino's, not kept from the reset
    EXPECT_FALSE(form->ttm_move->Enabled());
    EXPECT_FALSE(form->ttm_move_max->Enabled());
    EXPECT_TRUE(form->ttm_fall->Enabled());
}

TEST_F(FlowTest, PlayKeysMoveTurnAndDropWhateverTheModifiers) {
    startGame(5);  // T: (4, 1) (5, 1) (6, 1) (5, 2)
    // Dispatched directly because press() passes no modifiers.
    app->DispatchKey(fw::VK_RIGHT, fw::ssShift);
    EXPECT_TRUE(CellsAre({{5, 1}, {6, 1}, {7, 1}, {6, 2}}));
    app->DispatchKey(fw::VK_LEFT, fw::ssCtrl);
    EXPECT_TRUE(CellsAre({{4, 1}, {5, 1}, {6, 1}, {5, 2}}));
    press(fw::VK_DOWN);
    EXPECT_TRUE(CellsAre({{4, 2}, {5, 2}, {6, 2}, {5, 3}}));
    press(fw::VK_UP);
    EXPECT_EQ(game.ttmTurn, 2);
    press(fw::VK_CONTROL);
    press(fw::VK_CONTROL);
    EXPECT_EQ(game.ttmTurn, 4);
    // Neither of these keys is a play key, so the turn reached above must stay.
    press('A');
    press(fw::VK_F1 + 1);
    EXPECT_EQ(game.ttmTurn, 4);
}

TEST_F(FlowTest, HardDropsEndInALock) {
    struct Case {
        const char* what;
        // Runs after the game has started. The lambdas may capture the fixture, since the rebuild
        // replaces the game and not the fixture object.
        std::function<void()> before;
        Cell lockedCell;  // a cell of the dropped O that must be locked
        Cell emptyCell;   // a cell that must stay empty
    };
    const Case cases[] = {
        {"falls to the floor", [] {}, {5, 20}, {5, 2}},
        {"locked in the air after a sideways move into a locked cell",
         [this] {
             // Five moves bring the O to rows 6 and 7 in columns 5 and 6. The locked cell at (7,
             // 6) then refuses the move right and stops the O in the air, so the hard drop locks
             // it there.
             for (int i = 0; i < 5; ++i) press(fw::VK_DOWN);
             lock(7, 6);
             press(fw::VK_RIGHT);
         },
         {6, 7},
         {5, 20}},
        {"falls normally after a move against the wall",
         [this] {
             // Four moves take the O from column 5 to column 1 and the fifth is refused by the
             // wall. Unlike a locked cell, the wall must not stop the fall.
             for (int i = 0; i < 5; ++i) press(fw::VK_LEFT);
         },
         {1, 20},
         {1, 2}},
        {"locks at once when resting",
         [this] {
             // Column 1 is left open so that row 12 is not full. Nine moves set the O on rows 10
             // and 11, and the tenth is refused.
             fillRow(12, 1);
             for (int i = 0; i < 10; ++i) press(fw::VK_DOWN);
         },
         {5, 11},
         {5, 20}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        startGame(O);
        c.before();
        // Queued after the start, which draws a value itself. The 4 makes the next tetrimino type
        // 5.
        randoms = {4};
        const auto ticks = app->GetStats().ticksDelivered;
        press(fw::VK_SPACE);
        // No timer tick may take part: the fall, the lock and the next tetrimino all belong to the
        // key event.
        EXPECT_EQ(app->GetStats().ticksDelivered, ticks);
        EXPECT_EQ(game.cellAt(c.lockedCell.x, c.lockedCell.y), 1);
        // In the first case the next T already covers (5, 2) at the top, yet the cell reads 0,
        // because a falling tetrimino is not entered in the board.
        EXPECT_EQ(game.cellAt(c.emptyCell.x, c.emptyCell.y), 0);
        EXPECT_EQ(game.ttmType, 5);  // the next one, created in the same key event
        EXPECT_FALSE(form->ttm_move->Enabled());
    }
}

TEST_F(FlowTest, HardDropThatEndsTheGameLeavesNoTimerRunning) {
    startGame(O);
    for (int x = 2; x <= kColumns; ++x) {
        for (int y = 3; y <= kRows; ++y) lock(x, y);
    }
    press(fw::VK_SPACE);
    EXPECT_EQ(game.gameOn, 0);
    EXPECT_FALSE(form->ttm_fall->Enabled());
    EXPECT_FALSE(form->ttm_move->Enabled());
    EXPECT_FALSE(form->ttm_move_max->Enabled());
    EXPECT_EQ(observed(), State::GameOver);
    // Play keys after the end must neither revive the game nor change its screen.
    press(fw::VK_SPACE);
    press(fw::VK_LEFT);
    EXPECT_EQ(observed(), State::GameOver);
}

TEST_F(FlowTest, HardDropEndsEvenWhenADownMoveIsRefusedWithoutStopping) {
    startGame(O);
    // Cells left above the board beyond the left wall: every down move is refused while the
    // free flag stays set.
    place({{0, -5}, {0, -4}, {0, -3}, {0, -2}});
    game.ttmFree = 1;
    // The next one is an O too, so its type cannot show that it is new; the spawn cells checked
    // below do.
    randoms = {O - 1};
    press(fw::VK_SPACE);
    EXPECT_EQ(game.gameOn, 1);
    EXPECT_EQ(game.ttmType, O);  // locked (nothing written) and the next one came
    EXPECT_TRUE(CellsAre({{5, 1}, {6, 1}, {6, 2}, {5, 2}}));
}

TEST_F(FlowTest, ResumeRestoresTheLockDelayPairAsItWasAtThePause) {
    struct Case {
        const char* what;
        bool resting;              // landed before the pause, the lock delay running
        std::int64_t pausedAtMs;   // after the landing, or after the start when falling
        bool slid;                 // slid along the floor every 400 ms after the resume
        std::int64_t firstMoveMs;  // after the resume: the gravity step, or the lock
    };
    // Each time is the full interval, not what was left at the pause. Gravity had 700 ms to go
    // after 300 but gets 1000 again. At 1900 ms the maximum had 100 ms to go, yet the lock comes
    // after a whole 500 ms delay.
    const Case cases[] = {
        {"falling freely: gravity moves it next", false, 300, false, 1000},
        {"1900 ms into the lock delay, left alone: a fresh lock delay", true, 1900, false, 500},
        {"1500 ms into the lock delay, slid on: a fresh maximum", true, 1500, true, 2000},
    };
    const char* dirs[] = {"left", "right"};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        startGame(O);
        if (c.resting) {
            for (int i = 0; i < 20; ++i) press(fw::VK_DOWN);  // resting from now on
        }
        const std::int64_t from = nowMs();
        // A slide every 400 ms restarts the 500 ms delay before it ends. The directions alternate,
        // so the O stays near its column and off the walls.
        for (int i = 1; c.resting && 400 * i < c.pausedAtMs; ++i) {  // slid to keep it
            advance(from + 400 * i - nowMs());
            form->moveTetrimino(dirs[i % 2]);
        }
        advance(from + c.pausedAtMs - nowMs());
        ASSERT_EQ(game.ttmType, O);
        press(fw::VK_ESCAPE);
        EXPECT_EQ(game.moveWasEnabled, c.resting);
        EXPECT_EQ(game.moveMaxWasEnabled, c.resting);
        // Longer than any of the three intervals, so a timer left running during the pause would
        // show.
        advance(10'000);
        press(fw::VK_ESCAPE);
        EXPECT_EQ(form->ttm_move->Enabled(), c.resting);
        EXPECT_EQ(form->ttm_move_max->Enabled(), c.resting);

        const std::int64_t resumed = nowMs();
        const Cell cell = game.ttmPos[0];
        // The slides come at 400, 800, 1200 and 1600 ms. The last one puts the short delay's end
        // at 2100, so the lock at 2000 can only come from the maximum.
        for (int i = 1; c.slid && 400 * i < c.firstMoveMs; ++i) {
            advance(resumed + 400 * i - nowMs());
            form->moveTetrimino(dirs[i % 2]);
        }
        // Stops one millisecond short, then takes the last one separately, which pins the event to
        // its exact time.
        advance(resumed + c.firstMoveMs - 1 - nowMs());
        EXPECT_EQ(game.ttmType, O);
        EXPECT_EQ(game.ttmPos[0].y, cell.y) << "moved before " << c.firstMoveMs << " ms";
        advance(1);
        if (c.resting) {
            int locked = 0;
            // Counts the whole floor row, so the column the slides ended in does not matter; an O
            // leaves two cells there.
            for (int x = 1; x <= kColumns; ++x) locked += game.cellAt(x, 20);
            EXPECT_EQ(locked, 2) << "not locked";
        } else {
            EXPECT_EQ(game.ttmPos[0].y, cell.y + 1) << "gravity did not move it";
        }
    }
}

TEST_F(FlowTest, HoldingEscToggles) {
    startGame(O);
    // A held key arrives as repeated key events, and each one toggles: an odd number leaves the
    // game paused, and the sixth resumes it.
    for (int i = 0; i < 5; ++i) press(fw::VK_ESCAPE);
    EXPECT_EQ(game.gamePaused, 1);
    press(fw::VK_ESCAPE);
    EXPECT_EQ(game.gamePaused, 0);
}

}  // namespace
