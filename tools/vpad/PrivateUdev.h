#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace vpad {

// A udev of the test's own, for programs that find input devices as they come and go through
// libudev's monitor (SDL, browsers). No udev daemon runs here, and libudev listens for one only
// where /run/udev/control exists; its messages go to every listener of the network namespace.
//
// EnterPrivateUdev moves the calling process, and every process it starts from then on, into a
// network namespace and a mount namespace of its own: loopback up, a private /run (a tmpfs) with
// /run/udev/control in it. Nothing outside sees the namespaces, nor the mounts made in them,
// which go when the last process in them ends. Call it at the start of a test, before starting
// anything (or run the test under vpad_private_udev). Returns why it cannot (it needs root), or
// nullopt once in.
std::optional<std::string> EnterPrivateUdev();
// True in such namespaces, whoever entered them (their /run names their network namespace).
bool InPrivateUdev();

// Sends udev's message that the joystick node `devnode` has been added or removed ("add",
// "remove"); vpad sends it for its event0 when started with --udev. libudev takes only nodes
// under /dev/. A program's monitor hears only what is sent after it has started listening.
// Returns why it could not; outside a private udev, where the message would reach the machine's
// own programs, it sends nothing and says so.
std::optional<std::string> AnnounceJoystick(std::string_view action, const std::string& devnode);

}  // namespace vpad
