// Controllers that come and go while the game runs on X11, found the two ways SDL finds them on
// Linux: by udev's announcement (in a udev of the test's own, tools/vpad/PrivateUdev.h), and,
// where no udev runs (in containers), by its watch of /dev/input (the game in a mount namespace
// whose /dev/input the test fills, PrivateInput). Either wakes the game, which polls no
// controller while none is attached, to ask SDL.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "PadGame.h"
#include "PadMoves.h"
#include "harness/GameScreen.h"
#include "harness/Pieces.h"
#include "harness/PrivateInput.h"
#include "harness/VirtualPad.h"
#include "vpad/PrivateUdev.h"

namespace {

using namespace e2e;
using namespace e2e::screen;

enum class Finding { Udev, InputFolder };

class PadHotplugTest : public testing::TestWithParam<Finding>, public PadMoves {
  protected:
    void SetUp() override {
        if (const auto why = VirtualPad::Unavailable()) GTEST_SKIP() << *why;
        if (GetParam() == Finding::Udev) {
            if (const auto why = vpad::EnterPrivateUdev())
                GTEST_SKIP() << "no private udev: " << *why;
            pad_ = std::make_unique<VirtualPad>();
            pad_->Unplug();
            game_ = PadGame::Start(Server::X11, {{"SDL_JOYSTICK_HIDAPI", "0"}});
        } else {
            if (const auto why = PrivateInput::Unavailable()) GTEST_SKIP() << *why;
            pad_ = std::make_unique<VirtualPad>();
            input_ = std::make_unique<PrivateInput>();
            game_ = PadGame::Start(Server::X11, PrivateInput::SdlEnvironment(), input_->Launcher());
        }
        Attach(*game_, *pad_);
    }
    void TearDown() override {
        if (game_) game_->Report();
    }

    void PlugIn() {
        if (input_) {
            input_->Plug(pad_->Device());
        } else {
            pad_->Plug();
        }
        OpenedByTheGame();
    }
    void PullOut() {
        pad_->Unplug();
        if (input_) input_->Unplug();
    }

    std::unique_ptr<VirtualPad> pad_;
    std::unique_ptr<PrivateInput> input_;
    std::unique_ptr<PadGame> game_;
};

std::string FindingName(const testing::TestParamInfo<Finding>& info) {
    return info.param == Finding::Udev ? "Udev" : "InputFolder";
}

// A game begun with the keyboard; the pad plugged in mid-game drops the tetrimino at once.
TEST_P(PadHotplugTest, APadConnectedMidGamePlays) {
    game_->PressKey(Key::Return);
    const Capture playing = Await("a new game", [](const Capture& c) {
        return HasNoMessage(c) && OccupiedCells(c).size() >= 3;
    });
    ASSERT_LT(BottomRow(OccupiedCells(playing)), kRows);
    PlugIn();
    pad_->Tap("north");
    Await("the hard drop", [](const Capture& c) { return BottomRow(OccupiedCells(c)) == kRows; });
}

// The pad that plays goes away while a direction is held: the game pauses, and once resumed
// from the keyboard nothing repeats.
TEST_P(PadHotplugTest, APadRemovedMidGamePausesItAndLeavesNothingRepeating) {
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
    PullOut();
    Await("the pause", IsPaused);
    game_->PressKey(Key::Escape);
    const Capture resumed = Await("the game resumed", HasNoMessage);
    ExpectStillAfterGravity(LeftColumn(OccupiedCells(resumed)));
}

INSTANTIATE_TEST_SUITE_P(Pad, PadHotplugTest, testing::Values(Finding::Udev, Finding::InputFolder),
                         FindingName);

}  // namespace
