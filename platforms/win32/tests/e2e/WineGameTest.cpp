// blockfall.exe under Wine, played with real key presses and read from the window's pixels.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>

#include "WineGame.h"
#include "harness/GameScreen.h"

namespace {

using namespace e2e;
using namespace e2e::screen;

// gtest makes a new fixture for each test, so each has a program and a display of its own. The
// game is optional because it may start only after SetUp has found that it can run.
class WineGameTest : public testing::Test {
  protected:
    void SetUp() override {
        // The skip returns from SetUp, so no game is made and the test's body does not run.
        if (const auto why = wine::WhyNotRunnable()) GTEST_SKIP() << *why;
        game_.emplace();
    }

    void TearDown() override {
        // There is no game after a skip or a failed start. The report is made here because the
        // game lives until the fixture is destroyed.
        if (game_ && HasFailure()) game_->ReportFailure();
    }

    // Throws when the time runs out, which fails the test at once; the steps after it can rely on
    // the picture they get.
    Capture Await(const char* what, auto condition) {
        auto c = game_->WaitForPicture(condition);
        if (!c) throw std::runtime_error(std::string("the window never showed ") + what);
        return *c;
    }

    std::optional<wine::WineGame> game_;
};

bool HasMessage(const Capture& c) {
    return FindMessageBox(c).has_value();
}

TEST_F(WineGameTest, StartScreenShowsTheBoardThePanelsAndThePrompt) {
    const Size size = game_->X().ClientSize(game_->Window());
    EXPECT_EQ(size.width, kClientWidth);
    EXPECT_EQ(size.height, kClientHeight);

    const Capture c = Await("the start prompt", HasMessage);
    EXPECT_TRUE(BoardIsPainted(c));
    EXPECT_EQ(At(c, BoardPixel(100, 0)), kFrameColour);
    EXPECT_EQ(At(c, BoardPixel(100, kBoardHeight - 1)), kFrameColour);
    EXPECT_EQ(At(c, BoardPixel(100, 100)), kFillColour);
    // The message box lies over the board, so its area is passed along to keep it from being taken
    // for pieces.
    EXPECT_TRUE(OccupiedCells(c, FindMessageBox(c)).empty());
    struct Panel {
        const char* name;
        Point inside;  // clear of the caption and of the message box
        Rgb colour;
    };
    const Panel panels[] = {
        {"level", {430, 100}, {230, 88, 44}},
        {"rows left", {430, 220}, {246, 219, 38}},
        {"help", {430, 370}, {43, 215, 213}},
    };
    for (const Panel& p : panels) EXPECT_EQ(At(c, p.inside), p.colour) << p.name;

    const Rect box = *FindMessageBox(c);
    // Halving an odd width drops half a pixel, which the tolerance of 2 takes up.
    EXPECT_NEAR(box.left + box.width / 2, kMessageCentreX, 2);
    EXPECT_NEAR(box.top + box.height / 2, kMessageCentreY, 2);
    const auto lines = TextLines(c, box);
    ASSERT_EQ(lines.size(), 1u) << "the prompt is one line";
    EXPECT_NEAR(lines[0].left - box.left, kMessageMargin, 4);
}

TEST_F(WineGameTest, EnterStartsAGameLeftMovesThePieceF1ShowsTheHelpAndClosingExitsZero) {
    Await("the start prompt", HasMessage);
    game_->Press(Key::Return);
    const Capture started = Await("a new game", [](const Capture& c) {
        // All three are needed: the prompt gone, the guide band drawn and a piece on the board.
        // The band is then read from this same picture, so it is there.
        return !HasMessage(c) && GuideBand(c).has_value() && !OccupiedCells(c).empty();
    });
    const ColumnSpan band = *GuideBand(started);

    game_->Press(Key::Left);
    // Both ends shift by one: a piece over columns 3 to 5 must next be seen over 2 to 4. A picture
    // without a band equals no span, so the wait goes on past it.
    const ColumnSpan moved{band.first - 1, band.last - 1};
    Await("the piece one column to the left",
          [&](const Capture& c) { return GuideBand(c) == moved; });

    game_->Press(Key::F1);
    const Capture help = Await("the help", HasMessage);
    // Three lines or more tell the help from the start prompt, which has one.
    EXPECT_GE(TextLines(help, *FindMessageBox(help)).size(), 3u);

    game_->X().Close(game_->Window());
    const auto status = game_->Process().WaitFor(wine::kStartPatience);
    ASSERT_TRUE(status) << "the program did not end after its window was closed";
    EXPECT_TRUE(status->ExitedWith(0)) << status->Describe();
}

// Without a display there is no window: one line of the program's own and exit code 1, never a
// program running unseen. (On Windows the line shows in a message box as well.)
TEST(WineNoDisplayTest, SaysSoInOneLineAndExitsOne) {
    if (const auto why = wine::WhyNotRunnable()) GTEST_SKIP() << *why;
    const e2e::TempFile output("blockfall-wine-nodisplay");
    e2e::ChildProcess::Options o;
    o.program = BLOCKFALL_WINE_PROGRAM;
    o.args = {wine::RequiredEnvironment("BLOCKFALL_WINDOWS_EXE")};
    o.env["WINEPREFIX"] = wine::RequiredEnvironment("WINEPREFIX");
    // Wine's own messages are silenced because the test counts the lines in the file, which takes
    // both output streams.
    o.env["WINEDEBUG"] = "-all";
    // Both variables are withheld, or the program could open its window on the display of whoever
    // runs the tests.
    o.env["DISPLAY"] = std::nullopt;
    o.env["WAYLAND_DISPLAY"] = std::nullopt;
    o.stdoutPath = output.Path();
    o.stderrPath = output.Path();
    e2e::ChildProcess game(o);
    const auto status = game.WaitFor(wine::kStartPatience);
    // The status is empty if the program still runs after the 60 seconds, and must not be read
    // then.
    ASSERT_TRUE(status) << "the program runs without a window";
    EXPECT_TRUE(status->ExitedWith(1)) << status->Describe();
    const std::string text = output.Read();
    // Searching backwards from position 0 can match only at the very start, so this checks how the
    // text begins.
    EXPECT_EQ(text.rfind("blockfall: cannot open a window: ", 0), 0u) << text;
    // One newline in all means that nothing else was printed on a line of its own, before or
    // after.
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1) << text;
}

}  // namespace
