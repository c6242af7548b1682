#pragma once
#include <chrono>
#include <optional>
#include <thread>

namespace e2e {

// Long enough for anything the game does in response to one event, even on a loaded machine;
// it only keeps a broken run from hanging.
constexpr std::chrono::milliseconds kPatience{10000};
// Long enough for a program's start, from its launch to its first picture: loading its libraries
// and fonts, connecting and painting take many times one event's work on a loaded machine.
constexpr std::chrono::milliseconds kStartPatience{60000};
constexpr std::chrono::milliseconds kPollInterval{10};

// Polls `condition` until it holds or `timeout` has passed; true if it held.
template <class Condition>
bool WaitUntil(Condition condition, std::chrono::milliseconds timeout = kPatience) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        if (condition()) return true;
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(kPollInterval);
    }
}

// Polls `sample` and returns the first value that satisfies `condition`, or nullopt if none
// did within `timeout`.
template <class Sample, class Condition>
auto WaitFor(Sample sample, Condition condition, std::chrono::milliseconds timeout = kPatience)
    -> std::optional<decltype(sample())> {
    std::optional<decltype(sample())> found;
    WaitUntil(
        [&] {
            auto value = sample();
            if (!condition(value)) return false;
            found = std::move(value);
            return true;
        },
        timeout);
    return found;
}

}  // namespace e2e
