/*
 * Makes, stores and prints the event sequences that drive a stress run. Generate draws a sequence
 * from a seed; Decode reads one from arbitrary bytes, and Encode writes bytes that Decode can
 * read. Format and Parse do the same job in text, as one letter and a number for each event. An
 * event is a kind and a 32-bit value, and a preset's four settings travel inside that value
 * through Pack and Unpack. The byte ranges below are shared by Encode and Decode, so a change to
 * one side must be made in the other.
 */
#include "stress/EventModel.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <sstream>

#include "stress/SplitMix.h"

namespace stress {
namespace {

constexpr std::size_t kGameKeyCount = std::size(kGameKeys);
// Encode adds an index below this count to 0x90, so a table of more than 16 keys would run into
// the short gaps at 0xA0.
constexpr std::size_t kOtherKeyCount = std::size(kOtherKeys);

// Byte ranges of the fuzzer encoding. 0x00..0x7F: a game key (byte modulo 9).
constexpr std::uint8_t kStallBase = 0x80;      // 0x80..0x8F: a stall of 0..600 ms, steps of 40
constexpr std::uint8_t kOtherKeyBase = 0x90;   // 0x90..0x9F: a key of kOtherKeys
constexpr std::uint8_t kShortGapBase = 0xA0;   // 0xA0..0xBF: 0..31 ms
constexpr std::uint8_t kCoarseGapBase = 0xC0;  // 0xC0..0xDF: 0..1550 ms in steps of 50
constexpr std::uint8_t kLongGapBase = 0xE0;    // 0xE0..0xFD + 1 byte: 0..6000 ms
constexpr std::uint8_t kPresetByte = 0xFE;     // + 3 bytes: level, rows (garbage, to go), holes
constexpr std::uint8_t kAnyKeyByte = 0xFF;     // + 2 bytes: any 16-bit key code
constexpr std::uint32_t kMaxGapMs = 6000;

}  // namespace

// Accepts any 32-bit value: level and garbage rows are clamped into range, so 0 gives level 1 with
// no garbage. The two other fields take their whole byte.
PresetParams PresetParams::Unpack(std::uint32_t value) {
    PresetParams p;
    p.level = std::clamp(static_cast<int>(value & 0xFF), 1, 20);
    p.garbageRows = std::clamp(static_cast<int>((value >> 8) & 0xFF), 0, 14);
    p.holes = (value >> 16) & 0xFF;
    p.linesToGo = static_cast<int>((value >> 24) & 0xFF);
    return p;
}

// One byte for each field, level lowest: level 13, 3 garbage rows, holes 5 and 2 lines to go make
// 0x0205030D. Nothing is clamped here; a field wider than a byte loses its upper bits.
std::uint32_t PresetParams::Pack() const {
    return static_cast<std::uint32_t>(level & 0xFF) |
           (static_cast<std::uint32_t>(garbageRows & 0xFF) << 8) | ((holes & 0xFF) << 16) |
           (static_cast<std::uint32_t>(linesToGo & 0xFF) << 24);
}

std::vector<Event> Generate(std::uint64_t seed, std::size_t count) {
    SplitMix rng(seed);
    std::vector<Event> events;
    events.reserve(count);
    // Weights in per mille of the game keys, in the order of kGameKeys: Enter, F1, Esc,
    // Left, Right, Down, Up, Ctrl, Space.
    constexpr int kKeyWeights[kGameKeyCount] = {4, 20, 35, 110, 110, 130, 70, 50, 40};
    for (std::size_t i = 0; i < count; ++i) {
        // One roll in 1000 picks the kind: 3 presets, 20 stalls, 20 other keys, 265 gaps, and 692
        // game keys. The order of the draws is part of the result, so adding or moving one changes
        // the sequence that a seed stands for.
        int roll = static_cast<int>(rng.Below(1000));
        Event e;
        if (roll < 3) {
            PresetParams p;
            // A third at the fast levels: 1 ms gravity from level 13 on.
            p.level = rng.Below(3) == 0 ? 9 + static_cast<int>(rng.Below(12))
                                        : 1 + static_cast<int>(rng.Below(8));
            p.garbageRows = static_cast<int>(rng.Below(15));
            p.holes = static_cast<std::uint32_t>(rng.Below(256));
            p.linesToGo = static_cast<int>(rng.Below(5));
            e = {EventKind::Preset, p.Pack()};
        } else if (roll < 23) {
            // Multiples of 40 up to 600 are exactly the stalls that Encode can keep in one byte.
            e = {EventKind::Stall, 40 * static_cast<std::uint32_t>(rng.Below(16))};
        } else if (roll < 43) {
            e = {EventKind::Key, kOtherKeys[rng.Below(kOtherKeyCount)]};
        } else if (roll < 308) {
            // Gaps: mostly shorter than a gravity interval, sometimes several seconds.
            const int band = static_cast<int>(rng.Below(100));
            std::uint32_t ms;
            if (band < 40) {
                ms = static_cast<std::uint32_t>(rng.Below(17));
            } else if (band < 70) {
                ms = 17 + static_cast<std::uint32_t>(rng.Below(184));
            } else if (band < 90) {
                ms = 201 + static_cast<std::uint32_t>(rng.Below(800));
            } else if (band < 98) {
                ms = 1001 + static_cast<std::uint32_t>(rng.Below(2000));
            } else {
                ms = 3001 + static_cast<std::uint32_t>(rng.Below(kMaxGapMs - 3000));
            }
            e = {EventKind::Advance, ms};
        } else {
            roll -= 308;  // 0..691, spread over the game keys by their weights
            std::size_t k = 0;
            // Walks the weights until the rest falls inside one. A first roll of 400 leaves 92,
            // scaled to 75; taking off 4, 20 and 35 leaves 16, which is below 110, so k is 3. The
            // largest roll, 691, scales to 568 and ends on the last key.
            int scaled = roll * 569 / 692;  // the weights add up to 569
            while (k + 1 < kGameKeyCount && scaled >= kKeyWeights[k]) scaled -= kKeyWeights[k++];
            e = {EventKind::Key, kGameKeys[k]};
        }
        events.push_back(e);
    }
    return events;
}

// Every byte string decodes to something: values are folded into range instead of being refused.
// The first 8 bytes are the seed, and input no longer than that yields no events.
Decoded Decode(const std::uint8_t* data, std::size_t size, std::size_t maxEvents,
               std::uint64_t maxTotalMs) {
    Decoded out;
    std::size_t pos = 0;
    for (int i = 0; i < 8; ++i) {
        // Highest byte first, the order in which Encode writes it; bytes beyond the end count as
        // 0.
        out.seed = (out.seed << 8) | (pos < size ? data[pos] : 0);
        ++pos;
    }
    // An event cut off by the end of the data is completed with zeros.
    auto next = [&]() -> std::uint8_t { return pos < size ? data[pos++] : 0; };
    std::uint64_t totalMs = 0;
    while (pos < size && out.events.size() < maxEvents) {
        const std::uint8_t b = next();
        Event e;
        if (b < kStallBase) {
            e = {EventKind::Key, kGameKeys[b % kGameKeyCount]};
        } else if (b < kOtherKeyBase) {
            e = {EventKind::Stall, static_cast<std::uint32_t>(b - kStallBase) * 40};
        } else if (b < kShortGapBase) {
            e = {EventKind::Key, kOtherKeys[(b - kOtherKeyBase) % kOtherKeyCount]};
        } else if (b < kCoarseGapBase) {
            e = {EventKind::Advance, static_cast<std::uint32_t>(b - kShortGapBase)};
        } else if (b < kLongGapBase) {
            e = {EventKind::Advance, static_cast<std::uint32_t>(b - kCoarseGapBase) * 50};
        } else if (b < kPresetByte) {
            const std::uint32_t hi = static_cast<std::uint32_t>(b - kLongGapBase);
            // The two bytes can reach 7679, and the modulo folds what exceeds 6000: 7679 becomes
            // 1678. Values up to 6000 pass unchanged, which Encode relies on.
            e = {EventKind::Advance, ((hi << 8) | next()) % (kMaxGapMs + 1)};
        } else if (b == kPresetByte) {
            PresetParams p;
            // The remainders give level 1 to 20, garbage rows 0 to 14 and lines to go 0 to 4, so
            // Unpack's clamps leave a decoded preset as it is.
            p.level = 1 + next() % 20;
            const std::uint8_t rows = next();
            p.garbageRows = (rows & 0x0F) % 15;
            p.linesToGo = (rows >> 4) % 5;
            p.holes = next();
            e = {EventKind::Preset, p.Pack()};
        } else {
            const std::uint32_t hi = next();
            e = {EventKind::Key, (hi << 8) | next()};
        }
        if (e.kind == EventKind::Advance || e.kind == EventKind::Stall) {
            // An event that would exceed the time budget is dropped, but reading goes on: later
            // keys and shorter gaps can still be taken. Dropped events do not count towards
            // maxEvents.
            if (totalMs + e.value > maxTotalMs) continue;
            totalMs += e.value;
        }
        out.events.push_back(e);
    }
    return out;
}

// Picks the shortest form for each event. Keys read back exactly if their code fits 16 bits; gaps
// are capped and stalls rounded, as noted below.
std::vector<std::uint8_t> Encode(std::uint64_t seed, const std::vector<Event>& events) {
    std::vector<std::uint8_t> out;
    for (int i = 7; i >= 0; --i) out.push_back(static_cast<std::uint8_t>(seed >> (8 * i)));
    for (const Event& e : events) {
        switch (e.kind) {
            case EventKind::Key: {
                const auto* g = std::find(std::begin(kGameKeys), std::end(kGameKeys), e.value);
                const auto* o = std::find(std::begin(kOtherKeys), std::end(kOtherKeys), e.value);
                if (g != std::end(kGameKeys)) {
                    out.push_back(static_cast<std::uint8_t>(g - std::begin(kGameKeys)));
                } else if (o != std::end(kOtherKeys)) {
                    out.push_back(
                        static_cast<std::uint8_t>(kOtherKeyBase + (o - std::begin(kOtherKeys))));
                } else {
                    out.push_back(kAnyKeyByte);
                    out.push_back(static_cast<std::uint8_t>((e.value >> 8) & 0xFF));
                    out.push_back(static_cast<std::uint8_t>(e.value & 0xFF));
                }
                break;
            }
            case EventKind::Advance: {
                // Longer gaps are cut to 6000 ms; beyond that, Decode's modulo would turn them
                // into short ones.
                const std::uint32_t ms = std::min(e.value, kMaxGapMs);
                if (ms < 32) {
                    out.push_back(static_cast<std::uint8_t>(kShortGapBase + ms));
                } else if (ms % 50 == 0 && ms / 50 < 32) {
                    // 250 ms becomes the single byte 0xC5, while 1600 ms would need step 32 and
                    // takes the two-byte form.
                    out.push_back(static_cast<std::uint8_t>(kCoarseGapBase + ms / 50));
                } else {
                    // The cap keeps this byte at 0xF7 or below, clear of the preset byte: 6000 is
                    // written as 0xF7 0x70.
                    out.push_back(static_cast<std::uint8_t>(kLongGapBase + (ms >> 8)));
                    out.push_back(static_cast<std::uint8_t>(ms & 0xFF));
                }
                break;
            }
            case EventKind::Stall:
                // Rounds down to a step of 40 ms and stops at 600, so 130 ms is stored as 0x83 and
                // reads back as 120.
                out.push_back(static_cast<std::uint8_t>(kStallBase + std::min(e.value / 40, 15u)));
                break;
            case EventKind::Preset: {
                const PresetParams p = PresetParams::Unpack(e.value);
                out.push_back(kPresetByte);
                out.push_back(static_cast<std::uint8_t>(p.level - 1));
                // Garbage rows take the low four bits and lines to go the high ones: 3 rows with 2
                // to go give 0x23.
                out.push_back(static_cast<std::uint8_t>(p.garbageRows | (p.linesToGo << 4)));
                out.push_back(static_cast<std::uint8_t>(p.holes));
                break;
            }
        }
    }
    return out;
}

std::string Describe(const Event& e) {
    char buf[32];
    switch (e.kind) {
        case EventKind::Key:
            std::snprintf(buf, sizeof buf, "K%u", e.value);
            break;
        case EventKind::Advance:
            std::snprintf(buf, sizeof buf, "A%u", e.value);
            break;
        case EventKind::Preset:
            // Six digits is a minimum: lines to go sits in the top byte and adds digits when it is
            // not 0. The 0x prefix tells Parse to read hexadecimal.
            std::snprintf(buf, sizeof buf, "P0x%06X", e.value);
            break;
        case EventKind::Stall:
            std::snprintf(buf, sizeof buf, "S%u", e.value);
            break;
    }
    return buf;
}

std::string Format(const std::vector<Event>& events) {
    std::string out;
    for (const Event& e : events) {
        if (!out.empty()) out += ' ';
        out += Describe(e);
    }
    return out;
}

// Reads what Format writes, with any white space between tokens. One bad token rejects the whole
// text, whereas empty text is a valid sequence of no events.
std::optional<std::vector<Event>> Parse(const std::string& text) {
    std::vector<Event> events;
    std::istringstream in(text);
    std::string token;
    while (in >> token) {
        if (token.size() < 2) return std::nullopt;
        char* end = nullptr;
        // Base 0 takes the base from the prefix, so both K37 and P0x00030D are read; a leading 0
        // alone means octal.
        const unsigned long v = std::strtoul(token.c_str() + 1, &end, 0);
        // Trailing characters, as in A12x, or no digits at all, as in Ax, leave end short of the
        // terminator.
        if (*end != '\0') return std::nullopt;
        const auto value = static_cast<std::uint32_t>(v);
        switch (token[0]) {
            case 'K':
                events.push_back({EventKind::Key, value});
                break;
            case 'A':
                events.push_back({EventKind::Advance, value});
                break;
            case 'P':
                events.push_back({EventKind::Preset, value});
                break;
            case 'S':
                events.push_back({EventKind::Stall, value});
                break;
            default:
                return std::nullopt;
        }
    }
    return events;
}

}  // namespace stress
