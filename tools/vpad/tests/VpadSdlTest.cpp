// The virtual pad as a game sees it: SDL's own Linux joystick backend, found by
// SDL_JOYSTICK_DEVICE, opens it as an Xbox 360 controller with SDL's standard mapping, and every
// button, axis and the d-pad written to the control file arrives as SDL's controller events.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "harness/ChildProcess.h"
#include "harness/PrivateUdev.h"
#include "harness/VirtualPad.h"
#include "harness/Wait.h"

namespace {

using e2e::VirtualPad;

// vpad_sdl_probe on the pad, and the lines it has printed.
class Probe {
  public:
    explicit Probe(const VirtualPad::Environment& env)
        : out_("vpad-probe-out"), err_("vpad-probe-err") {
        e2e::ChildProcess::Options options;
        options.program = VPAD_SDL_PROBE;
        options.env = env;
        options.env["SDL_VIDEODRIVER"] = "dummy";
        options.stdoutPath = out_.Path();
        options.stderrPath = err_.Path();
        process_ = std::make_unique<e2e::ChildProcess>(options);
    }

    std::vector<std::string> Lines() const {
        std::vector<std::string> lines;
        const std::string text = out_.Read();
        size_t from = 0;
        for (size_t eol; (eol = text.find('\n', from)) != std::string::npos; from = eol + 1) {
            lines.push_back(text.substr(from, eol - from));
        }
        return lines;
    }

    // The next line after those already taken that starts with `prefix`, waiting for it; ""
    // if none comes. Lines before it are taken too.
    std::string Next(const std::string& prefix,
                     std::chrono::milliseconds timeout = e2e::kPatience) {
        std::string found;
        e2e::WaitUntil(
            [&] {
                const auto lines = Lines();
                for (size_t i = taken_; i < lines.size(); ++i) {
                    if (lines[i].starts_with(prefix)) {
                        found = lines[i];
                        taken_ = i + 1;
                        return true;
                    }
                }
                return false;
            },
            timeout);
        return found;
    }

    std::string Output() const { return out_.Read() + err_.Read(); }

  private:
    e2e::TempFile out_, err_;
    std::unique_ptr<e2e::ChildProcess> process_;
    size_t taken_ = 0;
};

class VpadSdlTest : public ::testing::Test {
  protected:
    void SetUp() override {
        if (auto why = VirtualPad::Unavailable()) GTEST_SKIP() << *why;
        pad_ = std::make_unique<VirtualPad>();
        probe_ = std::make_unique<Probe>(pad_->SdlEnvironment());
        added_ = probe_->Next("added ", e2e::kStartPatience);
        ASSERT_NE(added_, "") << probe_->Output();
        // Presses sent before SDL holds the pad open would reach no one.
        ASSERT_TRUE(pad_->WaitForReaders(1));
    }

    std::unique_ptr<VirtualPad> pad_;
    std::unique_ptr<Probe> probe_;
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

// A pad plugged in while SDL runs is found only through udev's monitor: in a private udev, with
// no SDL_JOYSTICK_DEVICE at all, the pad comes, plays, goes and comes back.
TEST(VpadHotplugTest, APadPluggedInWhileSdlRunsArrivesThroughUdev) {
    if (auto why = VirtualPad::Unavailable()) GTEST_SKIP() << *why;
    if (auto why = e2e::EnterPrivateUdev()) GTEST_SKIP() << "no private udev: " << *why;
    VirtualPad pad;
    pad.Unplug();
    Probe probe({{"SDL_JOYSTICK_DEVICE", std::nullopt}, {"SDL_JOYSTICK_HIDAPI", "0"}});
    ASSERT_EQ(probe.Next("ready", e2e::kStartPatience), "ready") << probe.Output();
    for (int plugIn = 1; plugIn <= 2; ++plugIn) {
        pad.Plug();
        const std::string added = probe.Next("added ");
        ASSERT_NE(added.find("controller=\"X360 Controller\""), std::string::npos)
            << "plug-in " << plugIn << ": " << probe.Output();
        ASSERT_TRUE(pad.WaitForReaders(1));
        pad.Tap("south");
        EXPECT_EQ(probe.Next("button "), "button a down") << plugIn;
        EXPECT_EQ(probe.Next("button "), "button a up") << plugIn;
        pad.Unplug();
        EXPECT_EQ(probe.Next("removed"), "removed") << plugIn;
    }
}

}  // namespace
