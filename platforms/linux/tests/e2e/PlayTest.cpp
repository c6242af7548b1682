#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <stdexcept>

#include "harness/FailureCapture.h"
#include "harness/GameScreen.h"
#include "harness/GameSession.h"
#include "harness/Pieces.h"

namespace {

using namespace e2e;
using namespace e2e::screen;
using std::chrono::milliseconds;

// ---- Reading the message box ----

bool HasMessage(const Capture& c) {
    return FindMessageBox(c).has_value();
}
bool HasNoMessage(const Capture& c) {
    return !HasMessage(c);
}

Rect Label(const Rect& box) {
    return {box.left + kMessageMargin, box.top + kMessageMargin, box.width - 2 * kMessageMargin,
            box.height - 2 * kMessageMargin};
}

void ExpectCentredOnTheWindow(const Rect& box) {
    EXPECT_EQ(box.left, kMessageCentreX - box.width / 2);
    EXPECT_EQ(box.top, kMessageCentreY - box.height / 2);
}

// Every line of text centred in the box (to within the side bearings of the glyphs).
void ExpectCentredLines(const Capture& c, const Rect& box, std::size_t count) {
    const auto lines = TextLines(c, box);
    ASSERT_EQ(lines.size(), count);
    const int centre = box.left + box.Right();  // twice the centre, to stay in whole pixels
    for (const Rect& line : lines) EXPECT_NEAR(line.left + line.Right(), centre, 6);
}

// Every line flush with the label's left edge, the lines of different widths.
void ExpectLeftAlignedLines(const Capture& c, const Rect& box, std::size_t count) {
    const auto lines = TextLines(c, box);
    ASSERT_EQ(lines.size(), count);
    int narrowest = box.width;
    int widest = 0;
    for (const Rect& line : lines) {
        EXPECT_NEAR(line.left, Label(box).left, 3);
        narrowest = std::min(narrowest, line.width);
        widest = std::max(widest, line.width);
    }
    EXPECT_GT(widest - narrowest, 40) << "the lines are too alike to tell the alignment";
}

// ---- The fixture: a game on the start screen, played with real key presses ----

class PlayTest : public testing::Test {
  protected:
    void SetUp() override {
        const auto start = session_.WaitForPicture(HasMessage);
        ASSERT_TRUE(start) << "no start prompt";
        prompt_ = *FindMessageBox(*start);
    }

    void TearDown() override { SaveWindowIfFailed(session_); }

    void Press(Key key, int times = 1) {
        for (int i = 0; i < times; ++i) session_.Press(key);
    }

    Capture Await(const char* what, auto condition) {
        auto c = session_.WaitForPicture(condition);
        if (!c) throw std::runtime_error(std::string("the window never showed ") + what);
        return *c;
    }

    // A new game, paused straight after Enter: its first picture is read with gravity
    // stopped. A stalled machine may still let gravity strike before the pause, at most once
    // for every second that passed from Enter to the picture.
    struct NewGame {
        Capture paused;
        Rect box;            // the pause message
        int mostRowsFallen;  // by gravity before the pause
    };
    NewGame StartGamePaused() {
        const auto pressed = std::chrono::steady_clock::now();
        Press(Key::Return);
        Press(Key::Escape);
        // The pause message is narrower than the prompt; the board above it shows the game.
        const Capture c = Await("the new game paused", [&](const Capture& now) {
            const auto box = FindMessageBox(now);
            return box && box->width < prompt_.width && !OccupiedCells(now, box).empty();
        });
        const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(
            std::chrono::steady_clock::now() - pressed);
        return {c, *FindMessageBox(c), static_cast<int>(seconds.count())};
    }

    // Presses Enter and returns the first picture of the new game, running, its tetrimino at
    // the top of the board.
    Capture StartGame() {
        const NewGame g = StartGamePaused();
        if (BottomRow(OccupiedCells(g.paused, g.box)) > 2 + g.mostRowsFallen) {
            throw std::runtime_error("the new tetrimino is not at the top of the board");
        }
        Press(Key::Escape);
        return Await("the new game", HasNoMessage);
    }

    // Pauses and resumes at once. Keys are handled in order, so the picture after the resume
    // shows the effect of every key pressed before; and gravity, started afresh, leaves the
    // tetrimino where it is for a while.
    Capture Settle() {
        Press(Key::Escape);
        Await("the pause", HasMessage);
        Press(Key::Escape);
        return Await("the game resumed", HasNoMessage);
    }

    // A game whose tetrimino has come down far enough to show all four cells.
    Capture StartGameInView() {
        StartGame();
        Press(Key::Down, 2);
        Capture c = Settle();
        if (OccupiedCells(c).size() != 4) throw std::runtime_error("the tetrimino is not in view");
        return c;
    }

    GameSession session_;
    Rect prompt_;
};

TEST_F(PlayTest, EnterHidesThePromptAndATetriminoAppearsAtTheTopOfAnEmptyBoard) {
    const NewGame g = StartGamePaused();
    const Capture& c = g.paused;

    // Three or four cells (L and J begin with one cell above the board) in rows 1 and 2, or
    // lower by the rows gravity may have moved it before the pause.
    const Cells piece = OccupiedCells(c, g.box);
    ASSERT_GE(piece.size(), 3u);
    ASSERT_LE(piece.size(), 4u);
    EXPECT_LE(BottomRow(piece), 2 + g.mostRowsFallen);
    for (const Cell& cell : piece)
        EXPECT_EQ(At(c, CellCentre(cell)), At(c, CellCentre(*piece.begin())));
    EXPECT_EQ(GuideBand(c), ColumnsOf(piece));

    // Resumed, no message is left: the prompt went with Enter.
    Press(Key::Escape);
    EXPECT_TRUE(session_.WaitForPicture(HasNoMessage)) << "a message stays over the game";
}

TEST_F(PlayTest, LeftAndRightMoveTheTetriminoAndItsGuideBandAndStopAtTheWalls) {
    const ColumnSpan start = *GuideBand(StartGame());
    const int width = start.Width();
    struct Step {
        Key key;
        int presses;
        int first;  // the band's first column afterwards
    };
    const Step steps[] = {
        {Key::Left, 1, start.first - 1},
        {Key::Right, 2, start.first + 1},
        {Key::Left, 12, 1},
        {Key::Right, 12, kColumns - width + 1},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(testing::Message() << s.presses << " presses, to column " << s.first);
        Press(s.key, s.presses);
        const Capture c = Settle();
        const ColumnSpan band{s.first, s.first + width - 1};
        ASSERT_EQ(GuideBand(c), band);
        EXPECT_EQ(ColumnsOf(OccupiedCells(c)), band);

        // The band's outer pixel columns on an empty row: its left outline is the cell's left
        // outline (column 1 keeps its edge 3 pixels in), its right outline the cell's right one.
        const int y = (18 - 1) * kCellPitch + 15;
        const int left = band.first == 1 ? kGridInset : (band.first - 1) * kCellPitch + 2;
        const int right = band.last * kCellPitch + 2;
        EXPECT_EQ(At(c, BoardPixel(left - 1, y)), kFillColour);
        EXPECT_EQ(At(c, BoardPixel(left, y)), kGuideColour);
        EXPECT_EQ(At(c, BoardPixel(right, y)), kGuideColour);
        EXPECT_EQ(At(c, BoardPixel(right + 1, y)), kFillColour);
    }
}

TEST_F(PlayTest, UpTurnsTheTetriminoClockwiseAndCtrlAnticlockwise) {
    // The square looks the same in every turn: play on until another type comes.
    Capture c = StartGameInView();
    for (int i = 0; i < 40 && IsSquare(OccupiedCells(c)); ++i) c = StartGameInView();
    const Cells original = ShapeOf(OccupiedCells(c));
    ASSERT_FALSE(IsSquare(original)) << "only squares came";

    const auto turnTo = [&](Key key, const Cells& expected) {
        Press(key);
        const Capture t = Settle();
        const Cells piece = OccupiedCells(t);
        EXPECT_EQ(piece.size(), 4u);
        EXPECT_EQ(ShapeOf(piece), expected);
        EXPECT_EQ(GuideBand(t), ColumnsOf(piece));
    };
    {
        SCOPED_TRACE("Up, then Ctrl back");
        turnTo(Key::Up, TurnedClockwise(original));
        turnTo(Key::ControlL, original);
    }
    {
        SCOPED_TRACE("Ctrl, then Up back");
        turnTo(Key::ControlL, TurnedAnticlockwise(original));
        turnTo(Key::Up, original);
    }
}

TEST_F(PlayTest, DownDropsTheTetriminoOneRowPerPress) {
    const Cells before = OccupiedCells(StartGameInView());
    const auto pressed = std::chrono::steady_clock::now();
    Press(Key::Down, 10);
    const auto after = session_.WaitForPicture([&](const Capture& c) {
        const Cells cells = OccupiedCells(c);
        return cells.size() == 4 && BottomRow(cells) >= BottomRow(before) + 10;
    });
    const auto elapsed = std::chrono::steady_clock::now() - pressed;
    ASSERT_TRUE(after) << "the tetrimino did not come down ten rows";

    const Cells moved = OccupiedCells(*after);
    EXPECT_EQ(ShapeOf(moved), ShapeOf(before));
    EXPECT_EQ(ColumnsOf(moved), ColumnsOf(before));
    // Gravity moves it one row a second at level 1: it cannot account for the ten rows.
    const auto gravityRows = std::chrono::duration_cast<std::chrono::seconds>(elapsed).count() + 1;
    EXPECT_LT(gravityRows, BottomRow(moved) - BottomRow(before))
        << "gravity alone could have moved it this far";
}

TEST_F(PlayTest, SpaceDropsTheTetriminoOntoTheBottomRowAndTheNextAppearsAtOnce) {
    const Capture c = StartGameInView();
    const Cells piece = OccupiedCells(c);
    const Rgb colour = At(c, CellCentre(*piece.begin()));

    Press(Key::Space);
    // The very next picture: the hard drop and the lock happen within the one key press.
    const Capture after =
        Await("the drop", [&](const Capture& now) { return OccupiedCells(now) != piece; });
    const Cells landed = Shifted(piece, 0, kRows - BottomRow(piece));
    Cells rest = OccupiedCells(after);
    for (const Cell& cell : landed) {
        EXPECT_TRUE(rest.contains(cell))
            << "no cell at column " << cell.col << ", row " << cell.row;
        EXPECT_EQ(At(after, CellCentre(cell)), colour);
        rest.erase(cell);
    }
    // The next tetrimino stands at the top, where new ones start.
    EXPECT_GE(rest.size(), 3u);
    EXPECT_LE(rest.size(), 4u);
    EXPECT_LE(BottomRow(rest), 3);
}

TEST_F(PlayTest, EscPausesUnderAPausedMessageAndResumes) {
    const ColumnSpan band = *GuideBand(StartGame());

    Press(Key::Escape);
    const Capture paused = Await("the pause", HasMessage);
    const Rect box = *FindMessageBox(paused);
    ExpectCentredOnTheWindow(box);
    // One line in the prompt's font: as high as the prompt, and narrower ("PAUSED").
    EXPECT_EQ(box.height, prompt_.height);
    EXPECT_LT(box.width, prompt_.width);
    ExpectCentredLines(paused, box, 1);

    Press(Key::Left);  // ignored while paused
    Press(Key::Escape);
    const Capture resumed = Await("the game resumed", HasNoMessage);
    EXPECT_EQ(GuideBand(resumed), band);
    EXPECT_GE(OccupiedCells(resumed).size(), 3u);

    Press(Key::Left);
    EXPECT_TRUE(session_.WaitForPicture([&](const Capture& c) {
        return GuideBand(c) == ColumnSpan{band.first - 1, band.last - 1};
    })) << "the tetrimino does not move after the pause";
}

TEST_F(PlayTest, F1ShowsTheHelpOverAPausedGameAndF1AgainResumes) {
    const ColumnSpan band = *GuideBand(StartGame());

    Press(Key::F1);
    const Capture help = Await("the help", HasMessage);
    const Rect box = *FindMessageBox(help);
    ExpectCentredOnTheWindow(box);
    EXPECT_GT(box.height, 3 * prompt_.height);
    ExpectLeftAlignedLines(help, box, 9);

    Press(Key::Left);  // ignored: the help pauses the game
    Press(Key::F1);
    const Capture resumed = Await("the game resumed", HasNoMessage);
    EXPECT_EQ(GuideBand(resumed), band);

    Press(Key::Left);
    EXPECT_TRUE(session_.WaitForPicture([&](const Capture& c) {
        return GuideBand(c) == ColumnSpan{band.first - 1, band.last - 1};
    })) << "the tetrimino does not move after the help";
}

TEST_F(PlayTest, EnterDuringAGameStartsAgainOnAnEmptyBoard) {
    StartGame();
    for (int i = 0; i < 3; ++i) {
        const Cells before = OccupiedCells(session_.Grab());
        Press(Key::Space);
        Await("the drop", [&](const Capture& c) { return OccupiedCells(c) != before; });
    }
    const Cells played = OccupiedCells(Settle());
    ASSERT_GT(BottomRow(played), 15) << "no tetrimino was dropped";

    const NewGame g = StartGamePaused();
    const Cells piece = OccupiedCells(g.paused, g.box);
    EXPECT_GE(piece.size(), 3u);
    EXPECT_LE(piece.size(), 4u);
    EXPECT_LE(BottomRow(piece), 2 + g.mostRowsFallen);
}

TEST_F(PlayTest, HardDropsFillTheBoardUntilTheGameEndsAndThenSpaceChangesNothing) {
    StartGame();
    std::optional<Capture> over;
    for (int drops = 0; drops < 60 && !over; ++drops) {
        const Cells before = OccupiedCells(session_.Grab());
        Press(Key::Space);
        const Capture c = Await("the drop", [&](const Capture& now) {
            return HasMessage(now) || OccupiedCells(now) != before;
        });
        if (HasMessage(c)) over = c;
    }
    ASSERT_TRUE(over) << "60 hard drops did not end the game";

    // The game-over message: three centred lines in a box centred on the window.
    const Rect overBox = *FindMessageBox(*over);
    ExpectCentredOnTheWindow(overBox);
    ExpectCentredLines(*over, overBox, 3);
    const Cells board = OccupiedCells(*over, overBox);
    EXPECT_FALSE(board.empty());

    // Play keys after the end, then F1 twice: the help, then the start prompt. Keys are
    // handled in order, so the board seen with the prompt shows whatever the play keys did.
    Press(Key::Space, 3);
    Press(Key::Left);
    Press(Key::Up);
    Press(Key::F1);
    const Capture help = Await("the help", [&](const Capture& c) {
        const auto box = FindMessageBox(c);
        return box && box->height > overBox.height;
    });
    const Rect helpBox = *FindMessageBox(help);
    Press(Key::F1);
    const Capture prompt = Await("the start prompt", [&](const Capture& c) {
        const auto box = FindMessageBox(c);
        return box && box->height < overBox.height;
    });
    const Rect promptBox = *FindMessageBox(prompt);
    EXPECT_EQ(promptBox.width, prompt_.width);
    EXPECT_EQ(promptBox.height, prompt_.height);
    EXPECT_EQ(Outside(OccupiedCells(prompt, promptBox), overBox), Outside(board, promptBox));

    // Three lines of the smaller font: between the one-line prompt and the nine-line help.
    EXPECT_LT(prompt_.height, overBox.height);
    EXPECT_LT(overBox.height, helpBox.height);
}

}  // namespace
