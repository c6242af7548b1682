// The window's words for assistive technology: what the game says, and when.
#include <string>
#include <utility>
#include <vector>

#include "GameFixture.h"
#include "control/Texts.h"

namespace {

using Said = std::vector<std::pair<std::string, std::string>>;

class SpokenTextTest : public GameTest {
  protected:
    // What was passed on since the last call, with a frame presented now.
    Said said() {
        app->PresentIfDirty();
        Said all = std::move(headless->Spoken());
        headless->Spoken().clear();
        return all;
    }
};

TEST_F(SpokenTextTest, TheOpenedWindowSaysItsPanelsAndThePromptOnce) {
    // Created and then shown, the start-up ran twice: the words pass once, with the first
    // frame.
    EXPECT_EQ(
        said(),
        (Said{{"level", "Level: 0"}, {"left", "Left: 0"}, {"message", "press Enter to start"}}));
}

TEST_F(SpokenTextTest, EachMessageIsSaidInTheGamesOwnWords) {
    said();
    startGame(1);
    EXPECT_EQ(said(), (Said{{"level", "Level: 1"}, {"left", "Left: 4"}, {"message", ""}}));
    press(fw::VK_F1);
    EXPECT_EQ(said(), (Said{{"message", kHelpText}}));
    press(fw::VK_F1);
    EXPECT_EQ(said(), (Said{{"message", ""}}));
    press(fw::VK_ESCAPE);
    EXPECT_EQ(said(), (Said{{"message", kPausedText}}));
    // F1 in a pause resumes the game, then shows the help over it; F1 again pauses.
    press(fw::VK_F1);
    EXPECT_EQ(said(), (Said{{"message", kHelpText}}));
    press(fw::VK_F1);
    EXPECT_EQ(said(), (Said{{"message", kPausedText}}));
    press(fw::VK_ESCAPE);
    EXPECT_EQ(said(), (Said{{"message", ""}}));
    // A new game in play, the panels as they were: the words have not changed.
    startGame(1);
    EXPECT_EQ(said(), Said{});
    // Help shown and closed between two frames: nothing was seen, nothing is said.
    press(fw::VK_F1);
    press(fw::VK_F1);
    EXPECT_EQ(said(), Said{});
}

TEST_F(SpokenTextTest, TicksAndMovesSayNothing) {
    startGame(5);
    said();
    advance(5000);
    press(fw::VK_LEFT);
    press(fw::VK_UP);
    press(fw::VK_DOWN);
    EXPECT_EQ(said(), Said{});
}

TEST_F(SpokenTextTest, ALockSaysTheRowsLeftWhenTheyChangeAndEachLevelReached) {
    startGame(1);
    said();
    // A lock that clears nothing.
    press(fw::VK_SPACE);
    EXPECT_EQ(said(), Said{});
    // Two rows, then three more: level 2, whose goal is 6, with one row towards it.
    fillRow(20, 1);
    fillRow(19, 1);
    place({{1, 19}, {1, 20}, {1, 18}, {1, 17}});
    form->updateMatrix();
    EXPECT_EQ(said(), (Said{{"left", "Left: 2"}}));
    for (int y = 18; y <= 20; ++y) fillRow(y);
    form->clearLines();
    EXPECT_EQ(said(), (Said{{"level", "Level: 2"}, {"left", "Left: 5"}}));
}

TEST_F(SpokenTextTest, GameOverIsSaidAsPainted) {
    startGame(1);
    for (int x = 2; x <= kColumns; ++x) {
        for (int y = 3; y <= kRows; ++y) lock(x, y);
    }
    said();
    press(fw::VK_SPACE);
    EXPECT_EQ(said(), (Said{{"message",
                             "Game over!\r\nYou cleared 0 lines and reached level 1.\r\n"
                             "Press \"Enter\" to restart."}}));
}

}  // namespace
