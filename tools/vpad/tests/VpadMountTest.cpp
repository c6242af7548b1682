// The pad's mount never outlives it: not when a reader holds event0 open, not when the server
// is killed, not when the test process dies before it can clean up.
#include <fcntl.h>
#include <linux/input.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include <gtest/gtest.h>

#include "harness/ChildProcess.h"
#include "harness/TempPaths.h"
#include "harness/VirtualPad.h"
#include "harness/Wait.h"

namespace {

using e2e::VirtualPad;

TEST(VpadMountTest, NoMountOutlivesThePadEvenWithAReaderOpen) {
    if (auto why = VirtualPad::Unavailable()) GTEST_SKIP() << *why;
    std::string folder;
    int fd = -1;
    {
        VirtualPad pad;
        folder = pad.Folder();
        EXPECT_TRUE(e2e::IsMountPoint(folder));
        fd = open(pad.Device().c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        ASSERT_GE(fd, 0);
    }
    EXPECT_FALSE(e2e::IsMountPoint(folder));
    struct stat st {};
    EXPECT_EQ(stat(folder.c_str(), &st), -1);
    input_event e{};
    EXPECT_EQ(read(fd, &e, sizeof e), -1);
    close(fd);
}

TEST(VpadMountTest, ATestThatDiesLeavesNeitherMountNorFolder) {
    if (auto why = VirtualPad::Unavailable()) GTEST_SKIP() << *why;
    // The dying test's own temporary files (the server's log) go in a folder this one removes.
    e2e::TempDir temporary("vpad-dying");
    int report[2];
    ASSERT_EQ(pipe(report), 0);
    const pid_t test = fork();
    if (test == 0) {
        // A test process that makes a pad and is killed before it can clean up.
        close(report[0]);
        setenv("TMPDIR", temporary.Path().c_str(), 1);
        VirtualPad pad;
        const std::string folder = pad.Folder() + "\n";
        if (write(report[1], folder.data(), folder.size()) != ssize_t(folder.size())) _exit(1);
        for (;;) pause();
    }
    close(report[1]);
    std::string folder;
    char c;
    while (read(report[0], &c, 1) == 1 && c != '\n') folder += c;
    close(report[0]);
    ASSERT_FALSE(folder.empty());
    EXPECT_TRUE(e2e::IsMountPoint(folder));
    kill(test, SIGKILL);
    waitpid(test, nullptr, 0);
    struct stat st {};
    EXPECT_TRUE(e2e::WaitUntil([&] {
        return !e2e::IsMountPoint(folder) && stat(folder.c_str(), &st) != 0;
    })) << folder
        << " outlived its test";
}

TEST(VpadMountTest, AKilledServerTakesItsMountWithIt) {
    if (auto why = VirtualPad::Unavailable()) GTEST_SKIP() << *why;
    const std::string folder = e2e::NewTempFolder("vpad-killed");
    {
        e2e::ChildProcess::Options options;
        options.program = BLOCKFALL_VPAD_PROGRAM;
        options.args = {folder};
        e2e::ChildProcess server(options);
        ASSERT_TRUE(e2e::WaitUntil([&] { return e2e::IsMountPoint(folder); }, e2e::kStartPatience));
        server.Signal(SIGKILL);
        EXPECT_TRUE(server.WaitFor(e2e::kPatience));
        EXPECT_TRUE(e2e::WaitUntil([&] { return !e2e::IsMountPoint(folder); }))
            << "auto_unmount left " << folder << " mounted";
    }
    rmdir(folder.c_str());
}

}  // namespace
