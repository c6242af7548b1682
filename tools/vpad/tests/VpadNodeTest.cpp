// The virtual pad's nodes read as programs read evdev and joydev nodes: their ioctls, their
// reads, poll, and the control file's changes reaching them.
#include <fcntl.h>
#include <linux/input.h>
#include <linux/joystick.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <future>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "harness/VirtualPad.h"
#include "harness/Wait.h"

namespace {

using e2e::VirtualPad;

// Bits are numbered from the low end of each byte: BTN_A is 0x130, or 304, so it is bit 0 of byte
// 38. A bit beyond the vector reads as clear, so an empty vector, which is what GetBits gives on
// failure, has no bit set.
bool TestBit(const std::vector<unsigned char>& bits, unsigned bit) {
    return bit / 8 < bits.size() && (bits[bit / 8] >> (bit % 8)) & 1;
}

// The size must be the length encoded in the request, since the ioctl writes up to that many
// bytes. The buffer starts as zeros, so bytes the ioctl leaves alone read as clear bits; a failed
// ioctl gives an empty vector.
std::vector<unsigned char> GetBits(int fd, unsigned long request, size_t size) {
    std::vector<unsigned char> bits(size, 0);
    if (ioctl(fd, request, bits.data()) < 0) bits.clear();
    return bits;
}

// One event as read, without its time.
struct Event {
    // The joystick tests keep a js_event here too, with its number as the code.
    unsigned type, code;
    int value;
    // Lets whole vectors of events be compared in one EXPECT_EQ.
    bool operator==(const Event&) const = default;
};

// gtest prints a failed comparison through this. The code is in hex, as the kernel headers write
// button codes: a press of BTN_A shows as {1, 0x130, 1}.
std::ostream& operator<<(std::ostream& out, const Event& e) {
    return out << "{" << e.type << ", 0x" << std::hex << e.code << std::dec << ", " << e.value
               << "}";
}

// Everything there is to read now, from a file opened O_NONBLOCK.
std::vector<Event> ReadAll(int fd) {
    std::vector<Event> events;
    input_event buf[16];
    for (;;) {
        const ssize_t n = read(fd, buf, sizeof buf);
        // An empty queue ends the loop with EAGAIN, and an error ends it the same way. On a
        // blocking file the loop would wait here instead of returning.
        if (n <= 0) break;
        for (ssize_t i = 0; i < n / ssize_t(sizeof(input_event)); ++i) {
            events.push_back({buf[i].type, buf[i].code, buf[i].value});
        }
    }
    return events;
}

// Gives each test a pad of its own and closes the files opened on it. TearDown runs before the
// members are destroyed, so the files are closed while the pad still exists.
class VpadNodeTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // A skip here keeps the test body from running, so the bodies can use pad_ without
        // checking it. TearDown still runs, with no files to close.
        if (auto why = VirtualPad::Unavailable()) GTEST_SKIP() << *why;
        pad_ = std::make_unique<VirtualPad>();
    }
    void TearDown() override {
        for (int fd : fds_) close(fd);
    }
    // Returns -1 with errno set on failure, which the caller has to check; only a file that opened
    // is kept for TearDown. O_CLOEXEC keeps a program started meanwhile from inheriting the file
    // and holding the node open.
    int Open(int flags = O_RDONLY | O_NONBLOCK, const std::string& node = "event0") {
        const int fd = open((pad_->Folder() + "/" + node).c_str(), flags | O_CLOEXEC);
        if (fd >= 0) fds_.push_back(fd);
        return fd;
    }

    std::unique_ptr<VirtualPad> pad_;
    std::vector<int> fds_;
};

TEST_F(VpadNodeTest, IdentityIoctlsAnswerAsTheXpadDriversNode) {
    const int fd = Open();
    ASSERT_GE(fd, 0) << std::strerror(errno);
    int version = 0;
    ASSERT_EQ(ioctl(fd, EVIOCGVERSION, &version), 0);
    EXPECT_EQ(version, EV_VERSION);
    input_id id{};
    ASSERT_EQ(ioctl(fd, EVIOCGID, &id), 0);
    EXPECT_EQ(id.bustype, BUS_USB);
    EXPECT_EQ(id.vendor, 0x045e);
    EXPECT_EQ(id.product, 0x028e);
    EXPECT_EQ(id.version, 0x0110);

    char name[128] = {};
    const std::string expected = "Microsoft X-Box 360 pad";
    // The result counts the terminator: 23 characters and one more make 24.
    EXPECT_EQ(ioctl(fd, EVIOCGNAME(sizeof name), name), int(expected.size() + 1));
    EXPECT_EQ(std::string(name), expected);
    // A short buffer gets what fits, without the terminator, and the rest is left as it was.
    char shortName[8];
    std::memset(shortName, '#', sizeof shortName);
    EXPECT_EQ(ioctl(fd, EVIOCGNAME(4), shortName), 4);
    // The length is given because the four bytes copied have no terminator to stop at.
    EXPECT_EQ(std::string(shortName, 8), "Micr####");
    char phys[64] = {};
    EXPECT_GT(ioctl(fd, EVIOCGPHYS(sizeof phys), phys), 0);
    EXPECT_NE(std::string(phys), "");
    // xpad gives the pad no unique id.
    char uniq[64];
    EXPECT_EQ(ioctl(fd, EVIOCGUNIQ(sizeof uniq), uniq), -1);
    EXPECT_EQ(errno, ENOENT);
}

TEST_F(VpadNodeTest, CapabilityIoctlsNameTheButtonsAndAxesOfAnXbox360Pad) {
    const int fd = Open();
    ASSERT_GE(fd, 0);
    // Type 0 asks for the event types themselves, not for the codes of one type. The size is the
    // bytes needed for bits 0 to EV_MAX: 31 / 8 + 1 is 4.
    const auto types = GetBits(fd, EVIOCGBIT(0, EV_MAX / 8 + 1), EV_MAX / 8 + 1);
    // Without this a failed ioctl would satisfy the EXPECT_FALSE checks below, since an empty
    // vector has no bits set.
    ASSERT_FALSE(types.empty());
    EXPECT_TRUE(TestBit(types, EV_SYN));
    EXPECT_TRUE(TestBit(types, EV_KEY));
    EXPECT_TRUE(TestBit(types, EV_ABS));
    EXPECT_FALSE(TestBit(types, EV_REL));
    EXPECT_FALSE(TestBit(types, EV_FF));

    const auto keys = GetBits(fd, EVIOCGBIT(EV_KEY, KEY_MAX / 8 + 1), KEY_MAX / 8 + 1);
    ASSERT_FALSE(keys.empty());
    int count = 0;
    // Counting over the whole range catches a button too many, which the list below would not
    // notice. The count and the list together fix the exact set.
    for (unsigned code = 0; code <= KEY_MAX; ++code) count += TestBit(keys, code);
    EXPECT_EQ(count, 11);
    for (unsigned code : {BTN_A, BTN_B, BTN_X, BTN_Y, BTN_TL, BTN_TR, BTN_SELECT, BTN_START,
                          BTN_MODE, BTN_THUMBL, BTN_THUMBR}) {
        EXPECT_TRUE(TestBit(keys, code)) << std::hex << code;
    }

    const auto axes = GetBits(fd, EVIOCGBIT(EV_ABS, ABS_MAX / 8 + 1), ABS_MAX / 8 + 1);
    ASSERT_FALSE(axes.empty());
    for (unsigned code : {ABS_X, ABS_Y, ABS_RX, ABS_RY, ABS_Z, ABS_RZ, ABS_HAT0X, ABS_HAT0Y}) {
        EXPECT_TRUE(TestBit(axes, code)) << std::hex << code;
    }
    EXPECT_FALSE(TestBit(axes, ABS_THROTTLE));
    // Bitmaps are copied in whole longs at most, as evdev copies them.
    std::vector<unsigned char> wide(64, 0xff);
    // 64 bytes are asked for, but the axis codes 0 to 63 fill only 8, so byte 8 must keep its
    // 0xff.
    EXPECT_EQ(ioctl(fd, EVIOCGBIT(EV_ABS, wide.size()), wide.data()), 8);
    EXPECT_EQ(wide[8], 0xff);
    EXPECT_EQ(ioctl(fd, EVIOCGBIT(EV_PWR, 8), wide.data()), -1);

    struct AxisCase {
        unsigned code;
        int minimum, maximum, flat;
    };
    // Two sticks, a trigger and a d-pad axis, as each kind has its own range. Only the sticks have
    // a flat zone; its 128 is also the dead band that the joystick node applies. The value is 0
    // because nothing has moved yet.
    for (const AxisCase& c :
         {AxisCase{ABS_X, -32768, 32767, 128}, AxisCase{ABS_RY, -32768, 32767, 128},
          AxisCase{ABS_Z, 0, 255, 0}, AxisCase{ABS_HAT0Y, -1, 1, 0}}) {
        input_absinfo info{};
        ASSERT_EQ(ioctl(fd, EVIOCGABS(c.code), &info), 0);
        EXPECT_EQ(info.minimum, c.minimum) << c.code;
        EXPECT_EQ(info.maximum, c.maximum) << c.code;
        EXPECT_EQ(info.flat, c.flat) << c.code;
        EXPECT_EQ(info.value, 0) << c.code;
    }
}

TEST_F(VpadNodeTest, OtherIoctlsAreNotAnEvdevNodesOrFailAsItsDo) {
    const int fd = Open();
    ASSERT_GE(fd, 0);
    // SDL asks for a joystick node's name first and must be told this is none.
    char name[128];
    EXPECT_EQ(ioctl(fd, JSIOCGNAME(sizeof name), name), -1);
    EXPECT_EQ(errno, ENOTTY);
    int one = 1;
    // Taking the node for one reader alone is refused as an unknown request, not as a busy device.
    EXPECT_EQ(ioctl(fd, EVIOCGRAB, &one), -1);
    EXPECT_EQ(errno, ENOTTY);
    // libevdev reads these states whatever the device has: all empty here.
    for (unsigned long request : {EVIOCGLED(8), EVIOCGSND(8), EVIOCGSW(8), EVIOCGPROP(8)}) {
        const auto bits = GetBits(fd, request, 8);
        // The size shows that the ioctl succeeded, as GetBits returns an empty vector when it
        // fails. The zeros alone would not, because the buffer starts out zeroed.
        ASSERT_EQ(bits.size(), 8u) << std::hex << request;
        EXPECT_EQ(bits, std::vector<unsigned char>(8, 0)) << std::hex << request;
    }
}

// Nothing is read from the file here: these ioctls report the present state, whatever events are
// still queued. There is no wait after a change either, so the test relies on each one being in
// effect when its call returns.
TEST_F(VpadNodeTest, StateIoctlsFollowTheControlFile) {
    const int fd = Open();
    ASSERT_GE(fd, 0);
    pad_->Press("south");
    pad_->Press("start");
    pad_->MoveAxis("lx", -1000);
    pad_->SetDpad(1, -1);
    // EVIOCGKEY gives the buttons held now, where EVIOCGBIT gives those the pad has.
    auto keys = GetBits(fd, EVIOCGKEY(KEY_MAX / 8 + 1), KEY_MAX / 8 + 1);
    EXPECT_TRUE(TestBit(keys, BTN_A));
    EXPECT_TRUE(TestBit(keys, BTN_START));
    EXPECT_FALSE(TestBit(keys, BTN_B));
    input_absinfo info{};
    ASSERT_EQ(ioctl(fd, EVIOCGABS(ABS_X), &info), 0);
    EXPECT_EQ(info.value, -1000);
    ASSERT_EQ(ioctl(fd, EVIOCGABS(ABS_HAT0X), &info), 0);
    EXPECT_EQ(info.value, 1);
    ASSERT_EQ(ioctl(fd, EVIOCGABS(ABS_HAT0Y), &info), 0);
    EXPECT_EQ(info.value, -1);

    pad_->Release("south");
    // Asked for afresh, as the earlier bitmap is only a copy. Start was not released and must
    // still be down.
    keys = GetBits(fd, EVIOCGKEY(KEY_MAX / 8 + 1), KEY_MAX / 8 + 1);
    EXPECT_FALSE(TestBit(keys, BTN_A));
    EXPECT_TRUE(TestBit(keys, BTN_START));
}

TEST_F(VpadNodeTest, EachWriteIsOneReportOfTheEventsThatChangedSomething) {
    // Opened as SDL opens it: blocking, then made non-blocking.
    const int fd = Open(O_RDONLY);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(fcntl(fd, F_SETFL, O_NONBLOCK), 0);
    input_event e;
    EXPECT_EQ(read(fd, &e, sizeof e), -1);
    EXPECT_EQ(errno, EAGAIN);

    // Closes each report. A write that changes nothing gets no report, and so no closing event
    // either.
    const Event syn{EV_SYN, SYN_REPORT, 0};
    struct Case {
        const char* lines;
        std::vector<Event> events;
    };
    // The cases run in order on one pad, so each starts from the state the last one left: the
    // second press of south is silent only because the first still holds it. A sync line splits
    // one write into two reports, the last line needs no newline, and "axis rt 0" is silent
    // because the trigger already rests at 0.
    const Case cases[] = {
        {"press south\n", {{EV_KEY, BTN_A, 1}, syn}},
        {"press south\n", {}},  // already down: nothing changes
        {"release south\n", {{EV_KEY, BTN_A, 0}, syn}},
        {"press west\nrelease west\n", {{EV_KEY, BTN_X, 1}, {EV_KEY, BTN_X, 0}, syn}},
        {"press north\nsync\nrelease north", {{EV_KEY, BTN_Y, 1}, syn, {EV_KEY, BTN_Y, 0}, syn}},
        {"axis lx -32768\naxis ly 32767\n", {{EV_ABS, ABS_X, -32768}, {EV_ABS, ABS_Y, 32767}, syn}},
        {"axis lt 255\n# a comment\n\naxis rt 0\n", {{EV_ABS, ABS_Z, 255}, syn}},
        {"hat x -1\nhat y 1\n", {{EV_ABS, ABS_HAT0X, -1}, {EV_ABS, ABS_HAT0Y, 1}, syn}},
        {"press back\npress guide\npress lb\npress rs\n",
         {{EV_KEY, BTN_SELECT, 1},
          {EV_KEY, BTN_MODE, 1},
          {EV_KEY, BTN_TL, 1},
          {EV_KEY, BTN_THUMBR, 1},
          syn}},
    };
    for (const Case& c : cases) {
        pad_->Send(c.lines);
        // Reading until the queue is empty keeps one case's events out of the next.
        EXPECT_EQ(ReadAll(fd), c.events) << c.lines;
    }
    // A read takes whole events only.
    pad_->Press("east");
    // One byte short of an event. The read fails although an event is waiting, and consumes
    // nothing: the full read below still gets the press.
    char small[sizeof(input_event) - 1];
    EXPECT_EQ(read(fd, small, sizeof small), -1);
    EXPECT_EQ(errno, EINVAL);
    ASSERT_EQ(read(fd, &e, sizeof e), ssize_t(sizeof e));
    EXPECT_EQ((Event{e.type, e.code, e.value}), (Event{EV_KEY, BTN_B, 1}));
}

TEST_F(VpadNodeTest, ANewReaderStartsWithNothingQueued) {
    const int first = Open();
    pad_->Press("south");
    const int second = Open();
    ASSERT_GE(second, 0);
    EXPECT_EQ(pad_->Readers(), 2);
    // The press and its SYN_REPORT, waiting for the first reader. The second opened after them and
    // has a queue of its own, so it must find nothing.
    EXPECT_EQ(pad_->Queued(), 2);
    EXPECT_TRUE(ReadAll(second).empty());
    EXPECT_EQ(ReadAll(first).size(), 2u);
    EXPECT_EQ(pad_->Queued(), 0);
}

TEST_F(VpadNodeTest, BadLinesAreRefusedWholeAndChangeNothing) {
    const int fd = Open();
    ASSERT_GE(fd, 0);
    // The first case has a good line before the bad one, to show that the good one is dropped as
    // well. The numbers are just out of range: 32768 is one above a stick's maximum, -1 one below
    // a trigger's minimum. The rest mix up axis and hat names, or have a missing, extra,
    // fractional or unknown word.
    for (const char* lines : {"press south\npress sotuh\n", "axis lx 32768\n", "axis lt -1\n",
                              "hat x 2\n", "axis hatx 1\n", "hat lx 1\n", "press\n",
                              "release south now\n", "axis lx 1.5\n", "jump\n"}) {
        EXPECT_THROW(pad_->Send(lines), std::runtime_error) << lines;
    }
    // Read once after all the cases, so an event let through by any of them would show up here.
    EXPECT_TRUE(ReadAll(fd).empty());
    // Lines are counted from 1 within the write.
    EXPECT_NE(pad_->ServerLog().find("line 2: unknown button 'sotuh'"), std::string::npos)
        << pad_->ServerLog();
}

TEST_F(VpadNodeTest, ABlockingReadAndAPollWaitForTheNextEvent) {
    const int blocking = Open(O_RDONLY);
    const int polled = Open();
    ASSERT_GE(blocking, 0);
    ASSERT_GE(polled, 0);
    // The variable hides the function of the same name, hence ::read inside. A failed read comes
    // back as type 0 with the negative errno, so a mismatch prints the reason; errno belongs to
    // the thread and has to be taken there.
    auto read = std::async(std::launch::async, [&] {
        input_event e{};
        const ssize_t n = ::read(blocking, &e, sizeof e);
        return n == ssize_t(sizeof e) ? Event{e.type, e.code, e.value} : Event{0, 0, -errno};
    });
    auto polling = std::async(std::launch::async, [&] {
        pollfd p{polled, POLLIN, 0};
        // poll counts its timeout in milliseconds, so kPatience must too. A timeout or an error
        // gives 0, which fails the POLLIN check.
        return poll(&p, 1, int(e2e::kPatience.count())) == 1 ? p.revents : 0;
    });
    // Nothing makes sure that both threads are already waiting. If the press comes first, its
    // events stay queued and both calls return at once with the same result.
    pad_->Press("start");
    const bool answered = read.wait_for(e2e::kPatience) == std::future_status::ready;
    // A future from std::async waits for its thread when destroyed, so leaving through the failed
    // assertion with the read still blocked would hang.
    if (!answered) pad_->Unplug();  // frees the reader, so that the test ends
    ASSERT_TRUE(answered) << "a blocking read was not answered by a press";
    EXPECT_EQ(read.get(), (Event{EV_KEY, BTN_START, 1}));
    EXPECT_TRUE(polling.get() & POLLIN);
}

TEST_F(VpadNodeTest, UnplugEndsReadsAndPollsAndPlugMakesANewNode) {
    const int blocking = Open(O_RDONLY);
    const int polled = Open();
    const int joystick = Open(O_RDONLY | O_NONBLOCK, "js0");
    ASSERT_GE(blocking, 0);
    ASSERT_GE(joystick, 0);
    auto read = std::async(std::launch::async, [&] {
        input_event e{};
        return ::read(blocking, &e, sizeof e) < 0 ? errno : 0;
    });
    auto polling = std::async(std::launch::async, [&] {
        pollfd p{polled, POLLIN, 0};
        return poll(&p, 1, int(e2e::kPatience.count())) == 1 ? p.revents : 0;
    });
    pad_->Press("south");
    ASSERT_EQ(read.get(), 0);
    // The poll may have seen the press; the unplug is seen by the next one.
    polling.get();
    polling = std::async(std::launch::async, [&] {
        // No events are asked for, because the press is still unread on this file and POLLIN would
        // end the poll at once. POLLHUP and POLLERR are reported without being asked for.
        pollfd p{polled, 0, 0};
        return poll(&p, 1, int(e2e::kPatience.count())) == 1 ? p.revents : 0;
    });
    // What the press left queued is read first; then the read waits for the unplug.
    read = std::async(std::launch::async, [&] {
        input_event e{};
        // Takes what is left of the press, such as its SYN_REPORT, then blocks until the unplug
        // makes the read fail.
        while (::read(blocking, &e, sizeof e) > 0) {
        }
        return errno;
    });
    pad_->Unplug();
    EXPECT_EQ(read.get(), ENODEV);
    EXPECT_EQ(polling.get() & (POLLHUP | POLLERR), POLLHUP | POLLERR);
    struct stat st {};
    EXPECT_EQ(stat(pad_->Device().c_str(), &st), -1);
    EXPECT_EQ(stat((pad_->Folder() + "/js0").c_str(), &st), -1);
    // st serves only as somewhere to write; the call is expected to fail.
    EXPECT_EQ(ioctl(joystick, JSIOCGAXES, &st), -1);
    EXPECT_EQ(errno, ENODEV);
    input_id id{};
    EXPECT_EQ(ioctl(polled, EVIOCGID, &id), -1);
    EXPECT_EQ(errno, ENODEV);
    // The old files are still open in this process until TearDown, but files on an unplugged node
    // no longer count as readers.
    EXPECT_EQ(pad_->Readers(), 0);

    pad_->Plug();
    const int fresh = Open();
    ASSERT_GE(fresh, 0) << std::strerror(errno);
    // The pad comes back at rest, and the files on the old one stay dead.
    auto keys = GetBits(fresh, EVIOCGKEY(KEY_MAX / 8 + 1), KEY_MAX / 8 + 1);
    EXPECT_FALSE(TestBit(keys, BTN_A));
    pad_->Press("east");
    EXPECT_EQ(ReadAll(fresh).size(), 2u);
    input_event e{};
    // This file never read the first press, yet it gets ENODEV and not those events, even though
    // event0 exists again.
    EXPECT_EQ(::read(polled, &e, sizeof e), -1);
    EXPECT_EQ(errno, ENODEV);
}

// The joystick node beside event0, which Chromium reads: joydev's numbering of the xpad pad's
// buttons and axes, its scaling of axis values, and its records of the state at open.
TEST_F(VpadNodeTest, TheJoystickNodeNumbersButtonsAndAxesAsJoydevDoes) {
    const int fd = Open(O_RDONLY | O_NONBLOCK, "js0");
    ASSERT_GE(fd, 0) << std::strerror(errno);
    std::uint32_t version = 0;
    ASSERT_EQ(ioctl(fd, JSIOCGVERSION, &version), 0);
    EXPECT_EQ(version, std::uint32_t(JS_VERSION));
    std::uint8_t axes = 0, buttons = 0;
    ASSERT_EQ(ioctl(fd, JSIOCGAXES, &axes), 0);
    ASSERT_EQ(ioctl(fd, JSIOCGBUTTONS, &buttons), 0);
    // The d-pad counts as two axes here, beside four for the sticks and two for the triggers.
    EXPECT_EQ(axes, 8);
    EXPECT_EQ(buttons, 11);
    char name[128] = {};
    EXPECT_EQ(ioctl(fd, JSIOCGNAME(sizeof name), name), 24);
    EXPECT_EQ(std::string(name), "Microsoft X-Box 360 pad");

    std::uint8_t axmap[ABS_CNT] = {};
    // On success the result is the size in bytes, not 0. Axes are numbered in order of their event
    // codes, which puts the left trigger, ABS_Z, at 2, ahead of the right stick. The ninth entry
    // checks that the map is zero after the eight axes.
    ASSERT_EQ(ioctl(fd, JSIOCGAXMAP, axmap), int(sizeof axmap));
    EXPECT_EQ(
        std::vector<int>(axmap, axmap + 9),
        (std::vector<int>{ABS_X, ABS_Y, ABS_Z, ABS_RX, ABS_RY, ABS_RZ, ABS_HAT0X, ABS_HAT0Y, 0}));
    // The length is the one built into the request: 0x2ff - 0x100 + 1 is 512 entries of two bytes,
    // so 1024 is returned.
    std::uint16_t btnmap[KEY_MAX - BTN_MISC + 1] = {};
    ASSERT_EQ(ioctl(fd, JSIOCGBTNMAP, btnmap), int(sizeof btnmap));
    EXPECT_EQ(std::vector<int>(btnmap, btnmap + 12),
              (std::vector<int>{BTN_A, BTN_B, BTN_X, BTN_Y, BTN_TL, BTN_TR, BTN_SELECT, BTN_START,
                                BTN_MODE, BTN_THUMBL, BTN_THUMBR, 0}));
    // Not an evdev node, and joydev refuses what it does not know with EINVAL.
    input_id id{};
    EXPECT_EQ(ioctl(fd, EVIOCGID, &id), -1);
    EXPECT_EQ(errno, EINVAL);
}

TEST_F(VpadNodeTest, TheJoystickNodeStartsWithTheStateAndReportsChangesScaled) {
    // Both changes come before the open, so they must show up in the records of the state at open
    // and not as changes.
    pad_->Press("start");
    pad_->MoveAxis("lx", -32768);
    const int fd = Open(O_RDONLY | O_NONBLOCK, "js0");
    ASSERT_GE(fd, 0);
    // ReadAll for js_event records, which have no closing event between reports.
    auto readAll = [&] {
        std::vector<Event> events;
        js_event buf[32];
        for (ssize_t n; (n = read(fd, buf, sizeof buf)) > 0;) {
            for (ssize_t i = 0; i < n / ssize_t(sizeof(js_event)); ++i) {
                events.push_back({buf[i].type, buf[i].number, buf[i].value});
            }
        }
        return events;
    };
    const unsigned initButton = JS_EVENT_BUTTON | JS_EVENT_INIT;
    const unsigned initAxis = JS_EVENT_AXIS | JS_EVENT_INIT;
    std::vector<Event> startup;
    // Button 7 is BTN_START, held since before the open.
    for (unsigned b = 0; b < 11; ++b) startup.push_back({initButton, b, b == 7 ? 1 : 0});
    // The sticks and the d-pad rest at 0; the triggers at -32767, as joydev scales 0..255.
    for (int value : {-32767, 0, -32767, 0, 0, -32767, 0, 0}) {
        // Eleven buttons are already in the list, so its size less 11 is the axis number: 0 for
        // the first, 7 for the last.
        startup.push_back({initAxis, unsigned(startup.size() - 11), value});
    }
    // 11 buttons and 8 axes make 19 records. Axis 0 is at -32767 because lx was moved to -32768
    // and joydev's scale stops one short of that.
    EXPECT_EQ(readAll(), startup);

    const unsigned button = JS_EVENT_BUTTON, axis = JS_EVENT_AXIS;
    struct Case {
        const char* lines;
        std::vector<Event> events;
    };
    // The state carries over from case to case, and an axis is reported only when its scaled value
    // changes: lx 100 is news because the axis was at -32767, while lx -120 scales to 0 again. A
    // trigger's 127 is the middle of 0..255 and gives 0. Outside the dead band joydev takes off
    // the 128 and stretches the rest to full range, which brings -16384 out unchanged.
    const Case cases[] = {
        {"axis lt 255\n", {{axis, 2, 32767}}},
        {"axis lt 127\n", {{axis, 2, 0}}},
        {"hat y 1\nhat x -1\n", {{axis, 7, 32767}, {axis, 6, -32767}}},
        {"release start\n", {{button, 7, 0}}},
        {"press south\nrelease south\n", {{button, 0, 1}, {button, 0, 0}}},
        {"press west\npress mode\n", {{button, 2, 1}, {button, 8, 1}}},
        {"axis lx 100\n", {{axis, 0, 0}}},  // inside the dead band of 128
        {"axis lx -120\n", {}},             // still 0: nothing to report
        {"axis ly -16384\n", {{axis, 1, -16384}}},
        {"axis ry 32767\n", {{axis, 4, 32767}}},
    };
    for (const Case& c : cases) {
        pad_->Send(c.lines);
        EXPECT_EQ(readAll(), c.events) << c.lines;
    }
    // As on event0, a buffer too small for one record is refused even with one waiting.
    char small[sizeof(js_event) - 1];
    pad_->Press("east");
    EXPECT_EQ(read(fd, small, sizeof small), -1);
    EXPECT_EQ(errno, EINVAL);
}

}  // namespace
