// Controllers that come and go while the game runs on X11: the game in a mount namespace of its
// own, whose /dev/input gets and loses the virtual pad's node as the kernel's would. SDL finds it
// by its watch of /dev/input (udev, which knows nothing of the test's node, is off), and the
// game's own watch wakes it to ask.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>

#include "PadGame.h"
#include "PadMoves.h"
#include "harness/GameScreen.h"
#include "harness/Pieces.h"
#include "harness/PrivateInput.h"
#include "harness/VirtualPad.h"

namespace {

using namespace e2e;
using namespace e2e::screen;

class PadHotplugTest : public testing::Test, public PadMoves {
  protected:
    void SetUp() override {
        if (const auto why = VirtualPad::Unavailable()) GTEST_SKIP() << *why;
        if (const auto why = PrivateInput::Unavailable()) GTEST_SKIP() << *why;
        pad_ = std::make_unique<VirtualPad>();
        input_ = std::make_unique<PrivateInput>();
        game_ = PadGame::Start(Server::X11, PrivateInput::SdlEnvironment(), input_->Launcher());
        Attach(*game_, *pad_);
    }
    void TearDown() override {
        if (game_) game_->Report();
    }

    void PlugIn() {
        input_->Plug(pad_->Device());
        ASSERT_TRUE(pad_->WaitForReaders(1)) << "the game never opened the pad plugged in";
    }

    std::unique_ptr<VirtualPad> pad_;
    std::unique_ptr<PrivateInput> input_;
    std::unique_ptr<PadGame> game_;
};

// A game begun with the keyboard; the pad plugged in mid-game drops the tetrimino at once.
TEST_F(PadHotplugTest, APadConnectedMidGamePlays) {
    game_->PressKey(Key::Return);
    const Capture playing = Await("a new game", [](const Capture& c) {
        return HasNoMessage(c) && OccupiedCells(c).size() >= 3;
    });
    ASSERT_LT(BottomRow(OccupiedCells(playing)), kRows);
    PlugIn();
    // A button, held: one pressed as SDL opens the pad still counts, for SDL reads the buttons
    // held as it opens a pad (not the d-pad, nor the sticks, whose position then it takes for
    // their rest).
    pad_->Press("north");
    Await("the hard drop", [](const Capture& c) { return BottomRow(OccupiedCells(c)) == kRows; });
    pad_->Release("north");
}

// The pad that plays goes away while a direction is held: the game pauses, and once resumed
// from the keyboard nothing repeats.
TEST_F(PadHotplugTest, APadRemovedMidGamePausesItAndLeavesNothingRepeating) {
    PlugIn();
    Capture c = InView();
    for (int i = 0; i < 20 && LeftColumn(OccupiedCells(c)) < 4; ++i) c = Restart();
    const int start = LeftColumn(OccupiedCells(c));
    ASSERT_GE(start, 4) << "no tetrimino came far enough from the left wall";
    pad_->SetDpad(-1, 0);
    Await("the tetrimino moved", [&](const Capture& now) {
        const Cells cells = OccupiedCells(now);
        return cells.size() == 4 && LeftColumn(cells) < start;
    });
    pad_->Unplug();
    input_->Unplug();
    Await("the pause", IsPaused);
    game_->PressKey(Key::Escape);
    const Capture resumed = Await("the game resumed", HasNoMessage);
    ExpectStillAfterGravity(LeftColumn(OccupiedCells(resumed)));
}

}  // namespace
