/*
 * Gives a process its own network and mount namespaces and sends hand-built udev messages inside
 * them. Entering leaves a marker in the private /run holding the network namespace's name. The
 * check for being inside compares that marker with the caller's current namespace, and announcing
 * a device sends nothing unless the two match. Failures come back as text and success as nullopt.
 */
#include "PrivateUdev.h"

#include <endian.h>
#include <fcntl.h>
#include <linux/netlink.h>
#include <net/if.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fstream>

namespace vpad {
namespace {

// Reads errno, so call it before anything else can change that.
std::string Failed(const std::string& what) {
    return what + ": " + std::strerror(errno);
}

// libudev's hash of a subsystem's name (MurmurHash2, seed 0), by which its monitors filter
// messages in the kernel before reading them.
std::uint32_t StringHash(std::string_view s) {
    constexpr std::uint32_t m = 0x5bd1e995;
    std::uint32_t h = std::uint32_t(s.size());
    const auto* d = reinterpret_cast<const unsigned char*>(s.data());
    std::size_t len = s.size();
    for (; len >= 4; d += 4, len -= 4) {
        std::uint32_t k;
        std::memcpy(&k, d, 4);
        k *= m;
        k ^= k >> 24;
        k *= m;
        h = h * m ^ k;
    }
    // The one to three bytes left over. "input" has five: the loop takes "inpu" and case 1 mixes
    // in the "t".
    switch (len) {
        case 3:
            h ^= std::uint32_t(d[2]) << 16;
            [[fallthrough]];
        case 2:
            h ^= std::uint32_t(d[1]) << 8;
            [[fallthrough]];
        case 1:
            h = (h ^ d[0]) * m;
    }
    h ^= h >> 13;
    h *= m;
    return h ^ h >> 15;
}

// Written in the private /run as it is made: the network namespace it belongs to.
constexpr const char* kMarker = "/run/udev/vpad-private-udev";

// Gives "" on failure. readlink adds no terminator, so the last byte of the zeroed buffer is kept
// out of its reach.
std::string NetworkNamespace() {
    char link[64] = {};
    return readlink("/proc/self/ns/net", link, sizeof link - 1) > 0 ? link : "";
}

// The header udev puts before a message's properties.
struct MessageHeader {
    char prefix[8];
    std::uint32_t magic;
    std::uint32_t headerSize;
    std::uint32_t propertiesOffset;
    std::uint32_t propertiesLength;
    std::uint32_t subsystemHash;
    std::uint32_t devtypeHash;
    std::uint32_t tagBloomHigh;
    std::uint32_t tagBloomLow;
};
constexpr std::uint32_t kUdevMagic = 0xfeedcafe;
// The multicast group of udev's messages (the kernel's own are group 1).
constexpr std::uint32_t kUdevGroup = 2;

}  // namespace

std::optional<std::string> EnterPrivateUdev() {
    if (InPrivateUdev()) return std::nullopt;
    if (unshare(CLONE_NEWNET | CLONE_NEWNS) != 0) return Failed("cannot make namespaces");
    // A new mount namespace can still share mount events with the old one. Without this step the
    // tmpfs below could also appear over the outside /run.
    if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
        return Failed("cannot make the mounts private");
    }
    if (mount("tmpfs", "/run", "tmpfs", MS_NOSUID | MS_NODEV, "mode=755") != 0) {
        return Failed("cannot mount a private /run");
    }
    if (mkdir("/run/udev", 0755) != 0 || symlink("/dev/shm", "/run/shm") != 0) {
        return Failed("cannot fill the private /run");
    }
    const int control = open("/run/udev/control", O_CREAT | O_WRONLY | O_CLOEXEC, 0644);
    if (control < 0) return Failed("cannot make /run/udev/control");
    close(control);
    // Written after unshare, so it names the new namespace, not the one left behind.
    std::ofstream(kMarker) << NetworkNamespace() << "\n";
    // Loopback, down in a new network namespace, for whatever serves on it.
    const int s = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    ifreq lo{};
    std::strcpy(lo.ifr_name, "lo");
    const bool up = s >= 0 && ioctl(s, SIOCGIFFLAGS, &lo) == 0 &&
                    (lo.ifr_flags |= IFF_UP, ioctl(s, SIOCSIFFLAGS, &lo) == 0);
    if (s >= 0) close(s);
    if (!up) return Failed("cannot bring loopback up");
    return std::nullopt;
}

bool InPrivateUdev() {
    std::ifstream in(kMarker);
    std::string entered;
    // The empty check matters: a blank marker would otherwise equal the "" of a failed readlink.
    return std::getline(in, entered) && !entered.empty() && entered == NetworkNamespace();
}

std::optional<std::string> AnnounceJoystick(std::string_view action, const std::string& devnode) {
    if (!InPrivateUdev()) return "not in a private udev: nothing sent";
    static unsigned sequence = 0;
    std::string properties;
    // `devnode` must begin with a slash, as it is joined straight on: process 42 and /dev/x/event0
    // give /devices/virtual/input/input42/dev/x/event0. One process thus uses the same DEVPATH to
    // add and to remove a node.
    const std::string pairs[] = {
        "ACTION=" + std::string(action),
        "DEVPATH=/devices/virtual/input/input" + std::to_string(getpid()) + devnode,
        "SUBSYSTEM=input",
        "DEVNAME=" + devnode,
        "SEQNUM=" + std::to_string(++sequence),
        "ID_INPUT=1",
        "ID_INPUT_JOYSTICK=1",
    };
    // Each property ends in a zero byte, the last one too, and the header's length counts them.
    for (const std::string& p : pairs) properties.append(p).push_back('\0');
    MessageHeader h{};
    std::memcpy(h.prefix, "libudev", 8);
    // The magic and the hash go in network byte order, the sizes and offsets in the host's.
    h.magic = htobe32(kUdevMagic);
    h.headerSize = sizeof h;
    h.propertiesOffset = sizeof h;
    h.propertiesLength = std::uint32_t(properties.size());
    h.subsystemHash = htobe32(StringHash("input"));
    std::string message(reinterpret_cast<const char*>(&h), sizeof h);
    message += properties;

    const int fd = socket(AF_NETLINK, SOCK_RAW | SOCK_CLOEXEC, NETLINK_KOBJECT_UEVENT);
    if (fd < 0) return Failed("cannot open a uevent socket");
    sockaddr_nl to{};
    to.nl_family = AF_NETLINK;
    // This field is a bit mask in which group n is bit n - 1, so group 2 is the value 2.
    to.nl_groups = kUdevGroup;
    const ssize_t n = sendto(fd, message.data(), message.size(), 0,
                             reinterpret_cast<const sockaddr*>(&to), sizeof to);
    // Built before close, which could overwrite errno, and dropped if the whole message went out.
    const std::string why = Failed("cannot send udev's message");
    close(fd);
    if (n != ssize_t(message.size())) return why;
    return std::nullopt;
}

}  // namespace vpad
