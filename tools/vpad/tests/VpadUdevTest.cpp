// The pad in a private udev: a pad plugged in, or made, while SDL runs reaches it only through
// udev's messages, which the pad's server sends there; and vpad_private_udev, which gives the
// same namespaces to a test that is not a C++ program.
#include <unistd.h>

#include <string>

#include <gtest/gtest.h>

#include "ProbeProcess.h"
#include "harness/ChildProcess.h"
#include "harness/VirtualPad.h"
#include "harness/Wait.h"
#include "vpad/PrivateUdev.h"

namespace {

using e2e::VirtualPad;
using vpad::ProbeProcess;

// SDL with no SDL_JOYSTICK_DEVICE at all: only udev can tell it of the pad.
const VirtualPad::Environment kUdevOnly{{"SDL_JOYSTICK_DEVICE", std::nullopt},
                                        {"SDL_JOYSTICK_HIDAPI", "0"}};

class VpadUdevTest : public ::testing::Test {
  protected:
    void SetUp() override {
        if (auto why = VirtualPad::Unavailable()) GTEST_SKIP() << *why;
        if (auto why = vpad::EnterPrivateUdev()) GTEST_SKIP() << "no private udev: " << *why;
    }
};

TEST_F(VpadUdevTest, APadPluggedInWhileSdlRunsComesPlaysGoesAndComesBack) {
    VirtualPad pad;
    pad.Unplug();
    ProbeProcess probe(kUdevOnly);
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

TEST_F(VpadUdevTest, APadMadeWhileSdlRunsArrivesAndGoesWithItsServer) {
    ProbeProcess probe(kUdevOnly);
    ASSERT_EQ(probe.Next("ready", e2e::kStartPatience), "ready") << probe.Output();
    {
        VirtualPad pad;
        ASSERT_NE(probe.Next("added "), "") << probe.Output();
        ASSERT_TRUE(pad.WaitForReaders(1));
        pad.Press("start");
        EXPECT_EQ(probe.Next("button "), "button start down");
    }
    // Gone with what it held released.
    EXPECT_EQ(probe.Next("button "), "button start up");
    EXPECT_EQ(probe.Next("removed"), "removed");
}

std::string NetworkNamespace() {
    char link[64] = {};
    return readlink("/proc/self/ns/net", link, sizeof link - 1) > 0 ? link : "";
}

// The wrapped command finds /run/udev/control and the marker of its own network namespace, and,
// run from outside one, that namespace is not the test's.
TEST(VpadPrivateUdevTest, TheWrapperRunsItsCommandInAPrivateUdev) {
    const bool inside = vpad::InPrivateUdev();
    e2e::TempFile out("vpad-wrapped");
    e2e::ChildProcess::Options options;
    options.program = VPAD_PRIVATE_UDEV;
    options.args = {"/bin/sh", "-c",
                    "test -e /run/udev/control && readlink /proc/self/ns/net && "
                    "cat /run/udev/vpad-private-udev"};
    options.stdoutPath = out.Path();
    e2e::ChildProcess wrapped(options);
    const auto status = wrapped.WaitFor(e2e::kPatience);
    ASSERT_TRUE(status) << "the wrapped command did not end";
    if (status->ExitedWith(1) && !inside) GTEST_SKIP() << "no private udev (not root?)";
    ASSERT_TRUE(status->ExitedWith(0)) << status->Describe() << ": " << out.Read();
    const std::string text = out.Read();
    const std::string wrappedNamespace = text.substr(0, text.find('\n'));
    EXPECT_EQ(text, wrappedNamespace + "\n" + wrappedNamespace + "\n");
    if (!inside) {
        EXPECT_NE(wrappedNamespace, NetworkNamespace());
    }
}

}  // namespace
