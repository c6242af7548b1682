// The virtual pad as a game sees it: SDL's own Linux joystick backend, found by
// SDL_JOYSTICK_DEVICE, opens it as an Xbox 360 controller with SDL's standard mapping, and every
// button, axis and the d-pad written to the control file arrives as SDL's controller events.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ProbeProcess.h"
#include "harness/VirtualPad.h"
#include "harness/Wait.h"

namespace {

using e2e::VirtualPad;
using vpad::ProbeProcess;

class VpadSdlTest : public ::testing::Test {
  protected:
    void SetUp() override {
        if (auto why = VirtualPad::Unavailable()) GTEST_SKIP() << *why;
        pad_ = std::make_unique<VirtualPad>();
        probe_ = std::make_unique<ProbeProcess>(pad_->SdlEnvironment());
        added_ = probe_->Next("added ", e2e::kStartPatience);
        ASSERT_NE(added_, "") << probe_->Output();
        // Presses sent before SDL holds the pad open would reach no one.
        ASSERT_TRUE(pad_->WaitForReaders(1));
    }

    std::unique_ptr<VirtualPad> pad_;
    std::unique_ptr<ProbeProcess> probe_;
    std::string added_;
};

TEST_F(VpadSdlTest, SdlOpensThePadAsAnXbox360ControllerWithItsStandardMapping) {
    EXPECT_NE(added_.find("controller=\"X360 Controller\""), std::string::npos) << added_;
    EXPECT_NE(added_.find("vendor=045e product=028e"), std::string::npos) << added_;
    EXPECT_NE(added_.find("buttons=11 axes=6 hats=1"), std::string::npos) << added_;
    for (const char* part : {"a:b0,", "b:b1,", "x:b2,", "y:b3,", "back:b6,", "start:b7,",
                             "guide:b8,", "leftx:a0,", "lefttrigger:a2,", "dpup:h0.1,"}) {
        EXPECT_NE(added_.find(part), std::string::npos) << part << " in " << added_;
    }
}

TEST_F(VpadSdlTest, EveryButtonArrivesAsSdlsButtonOfItsPlace) {
    struct Case {
        const char* place;
        const char* sdl;
    };
    const Case cases[] = {
        {"south", "a"},
        {"east", "b"},
        {"west", "x"},
        {"north", "y"},
        {"tl", "leftshoulder"},
        {"tr", "rightshoulder"},
        {"select", "back"},
        {"start", "start"},
        {"mode", "guide"},
        {"thumbl", "leftstick"},
        {"thumbr", "rightstick"},
    };
    for (const Case& c : cases) {
        // Written back to back: the release is not lost behind the press.
        pad_->Press(c.place);
        pad_->Release(c.place);
        EXPECT_EQ(probe_->Next("button "), std::string("button ") + c.sdl + " down") << c.place;
        EXPECT_EQ(probe_->Next("button "), std::string("button ") + c.sdl + " up") << c.place;
    }
}

TEST_F(VpadSdlTest, APressAndReleaseInOneReportBothArrive) {
    pad_->Tap("start");
    EXPECT_EQ(probe_->Next("button "), "button start down");
    EXPECT_EQ(probe_->Next("button "), "button start up");
}

TEST_F(VpadSdlTest, SticksTriggersAndTheDpadArrive) {
    struct AxisCase {
        const char* axis;
        int value;
        const char* line;
    };
    const AxisCase axes[] = {
        {"lx", -32768, "axis leftx -32768"},    {"lx", 0, "axis leftx 0"},
        {"ly", 32767, "axis lefty 32767"},      {"rx", 20000, "axis rightx 20000"},
        {"ry", -20000, "axis righty -20000"},   {"lt", 255, "axis lefttrigger 32767"},
        {"rt", 255, "axis righttrigger 32767"}, {"rt", 0, "axis righttrigger 0"},
    };
    for (const AxisCase& c : axes) {
        pad_->MoveAxis(c.axis, c.value);
        EXPECT_EQ(probe_->Next(c.line), c.line) << probe_->Output();
    }
    // One change at a time: SDL's order within one change of the hat is its own.
    struct DpadCase {
        int x, y;
        const char* line;
    };
    const DpadCase dpad[] = {
        {-1, 0, "button dpleft down"},  {0, 0, "button dpleft up"}, {0, -1, "button dpup down"},
        {1, -1, "button dpright down"}, {1, 0, "button dpup up"},   {1, 1, "button dpdown down"},
        {0, 1, "button dpright up"},    {0, 0, "button dpdown up"},
    };
    for (const DpadCase& c : dpad) {
        pad_->SetDpad(c.x, c.y);
        EXPECT_EQ(probe_->Next("button "), c.line) << c.x << "," << c.y;
    }
}

TEST_F(VpadSdlTest, UnplugReleasesWhatWasHeldAndRemovesTheController) {
    pad_->Press("south");
    EXPECT_EQ(probe_->Next("button "), "button a down");
    pad_->Unplug();
    EXPECT_EQ(probe_->Next("button "), "button a up");
    EXPECT_EQ(probe_->Next("removed"), "removed");
    EXPECT_TRUE(e2e::WaitUntil([&] { return pad_->Readers() == 0; }));
}

}  // namespace
