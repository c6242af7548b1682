#pragma once
// The events that drive the whole game in the stress, fuzz and soak runs, and the ways of
// making them: drawn from a seed, decoded from fuzzer bytes, or read back from their text.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace stress {

enum class EventKind : std::uint8_t {
    Key,      // value: a virtual-key code, delivered as a key press
    Advance,  // value: milliseconds of virtual time, delivering the ticks due on the way
    Preset,   // value: packed PresetParams; Enter, then the game is set to a level and a stack
    Stall,    // value: milliseconds the loop wakes late: the clock jumps, then one timer pass
};

struct Event {
    EventKind kind = EventKind::Key;
    std::uint32_t value = 0;

    bool operator==(const Event&) const = default;
};

// A new game moved on to a given level, with rows of garbage at the bottom of the board:
// the state a long game reaches, without playing it.
struct PresetParams {
    int level = 1;            // 1..20
    int garbageRows = 0;      // 0..14, from row 20 upwards, each with one hole
    std::uint32_t holes = 0;  // picks the hole columns and the colours
    int linesToGo = 0;        // 0: the level just began; n: n rows short of its goal

    static PresetParams Unpack(std::uint32_t value);
    std::uint32_t Pack() const;
};

// The keys of the game's key table, then keys without a command.
inline constexpr std::uint16_t kGameKeys[] = {13, 112, 27, 37, 39, 40, 38, 17, 32};
inline constexpr std::uint16_t kOtherKeys[] = {0, 9, 16, 18, 41, 46, 65, 90, 113, 123, 255, 65535};

// A random event list from a seed: key presses of every game key and of unrelated keys, gaps
// of virtual time from 0 to 6000 ms weighted towards short ones, stalls of the loop (0 to 600
// ms, multiples of 40), and now and then a preset.
std::vector<Event> Generate(std::uint64_t seed, std::size_t count);

// Fuzzer bytes as an event list. The first eight bytes (zero-padded) are the seed of the
// game's random source; each event after them takes one to three bytes. At most `maxEvents`
// events are decoded; gaps and stalls beyond `maxTotalMs` of virtual time in all are left out.
struct Decoded {
    std::uint64_t seed = 0;
    std::vector<Event> events;
};
Decoded Decode(const std::uint8_t* data, std::size_t size, std::size_t maxEvents = 4096,
               std::uint64_t maxTotalMs = 30'000);
// The inverse of Decode, for the lists it can express: an event list as a fuzzer input.
std::vector<std::uint8_t> Encode(std::uint64_t seed, const std::vector<Event>& events);

// Text form "K13 A250 S80 P0x00030205 ...", one token per event.
std::string Format(const std::vector<Event>& events);
std::optional<std::vector<Event>> Parse(const std::string& text);
std::string Describe(const Event& e);

}  // namespace stress
