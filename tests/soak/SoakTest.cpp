// Soak on the manual clock: a game kept at level 13 (1 ms gravity, 200 ms lock delay) for
// hours of virtual time, with keys pressed every 250 ms and the loop now and then waking late.
// It shows that ticks do not pile up and that memory does not grow.
//
//   BLOCKFALL_SOAK_HOURS=24   the full soak (`make soak`); the default is shorter, for `make test`
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <vector>

#include "ProcessMemory.h"
#include "framework/Keys.h"
#include "rules/GameState.h"
#include "stress/Harness.h"
#include "ui/Unit1.h"

namespace {

using stress::Event;
using stress::EventKind;

#if defined(__SANITIZE_ADDRESS__)
constexpr double kDefaultHours = 0.5;
#else
constexpr double kDefaultHours = 4.0;
#endif

constexpr std::int64_t kStepMs = 50;
constexpr std::int64_t kHourMs = 3'600'000;
constexpr int kLevel = 13;

struct MemorySample {
    double hour;
    long rssKiB;
    long heapBytes;  // bytes in use by the allocator
};

MemorySample Sample(double hour) {
    return {hour, soak::ResidentKiB(), soak::HeapInUseBytes()};
}

Event Level13() {
    stress::PresetParams p;
    p.level = kLevel;
    return {EventKind::Preset, p.Pack()};
}

TEST(Soak, OneMillisecondGravityForHoursOfVirtualTime) {
    const char* env = std::getenv("BLOCKFALL_SOAK_HOURS");
    const double hours = env && *env ? std::atof(env) : kDefaultHours;
    const std::int64_t totalMs = static_cast<std::int64_t>(hours * kHourMs);
    const std::int64_t sampleEveryMs =
        std::min<std::int64_t>(kHourMs, std::max<std::int64_t>(totalMs / 12, 1));

    stress::GameHarness h(2024);
    std::uint64_t stepTicks[3] = {0, 0, 0};
    h.onTick = [&](int timer) { ++stepTicks[timer]; };

    const std::uint16_t keys[] = {fw::VK_LEFT, fw::VK_UP,    fw::VK_RIGHT, fw::VK_CONTROL,
                                  fw::VK_DOWN, fw::VK_RIGHT, fw::VK_LEFT,  fw::VK_LEFT};
    std::size_t nextKey = 0;
    std::uint64_t games = 0;
    std::uint64_t stalls = 0;
    std::uint64_t maxStepGravity = 0;
    std::uint64_t gravityAtLevel13 = 0;
    std::int64_t msAtLevel13 = 0;
    std::vector<MemorySample> samples;
    const auto start = std::chrono::steady_clock::now();

    auto apply = [&](const Event& e) {
        const auto v = h.Apply(e);
        ASSERT_FALSE(v.has_value()) << v->ToString() << " at " << h.Clock().nowUs() / 1000
                                    << " ms during " << stress::Describe(e);
    };
    apply(Level13());
    ++games;

    for (std::int64_t ms = 0; ms < totalMs; ms += kStepMs) {
        if (ms % sampleEveryMs == 0) {
            samples.push_back(Sample(static_cast<double>(ms) / kHourMs));
        }
        if (game.gameOn != 1) {
            apply(Level13());
            ++games;
        }
        if (ms % 250 == 0) apply({EventKind::Key, keys[nextKey++ % std::size(keys)]});

        // Every second step the loop wakes 50 ms late; otherwise each tick comes on time.
        const bool stall = (ms / kStepMs) % 2 == 1;
        const bool fast = game.gameOn == 1 && Form1->ttm_fall->Interval() == 1;
        stepTicks[0] = stepTicks[1] = stepTicks[2] = 0;
        apply({stall ? EventKind::Stall : EventKind::Advance, static_cast<std::uint32_t>(kStepMs)});
        if (HasFatalFailure()) return;
        stalls += stall;

        // At most one tick per timer per pass; on time, gravity at most once per interval.
        const std::uint64_t gravityBound = stall ? 1 : kStepMs;
        ASSERT_LE(stepTicks[0], gravityBound) << "at " << ms << " ms";
        ASSERT_LE(stepTicks[1], 1u) << "at " << ms << " ms";
        ASSERT_LE(stepTicks[2], 1u) << "at " << ms << " ms";
        maxStepGravity = std::max(maxStepGravity, stepTicks[0]);
        if (fast) {
            gravityAtLevel13 += stepTicks[0];
            msAtLevel13 += kStepMs;
        }
    }
    samples.push_back(Sample(hours));
    const double secs =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

    const stress::Coverage& c = h.Covered();
    std::printf(
        "soak: %.2f h of virtual time in %.1f s: %llu gravity ticks (%llu at 1 ms in %lld ms,"
        " at most %llu per %lld ms step), %llu lock-delay ticks, %llu keys, %llu stalls,"
        " %llu games\n",
        hours, secs, static_cast<unsigned long long>(c.ticks[0]),
        static_cast<unsigned long long>(gravityAtLevel13), static_cast<long long>(msAtLevel13),
        static_cast<unsigned long long>(maxStepGravity), static_cast<long long>(kStepMs),
        static_cast<unsigned long long>(c.ticks[1] + c.ticks[2]),
        static_cast<unsigned long long>(c.keys), static_cast<unsigned long long>(stalls),
        static_cast<unsigned long long>(games));
    for (const MemorySample& s : samples) {
        std::printf("soak: hour %6.2f  rss %7ld KiB  heap in use %9ld bytes\n", s.hour, s.rssKiB,
                    s.heapBytes);
    }

    // Gravity never delivers more ticks than its interval allows.
    EXPECT_LE(static_cast<std::int64_t>(gravityAtLevel13), msAtLevel13);
    EXPECT_GT(gravityAtLevel13, static_cast<std::uint64_t>(msAtLevel13) / 4)
        << "the game spent too little time falling at 1 ms";

    // Memory: the first sample is taken after the game was set up and had played one step;
    // what was in use then may grow by a small allowance at most.
    ASSERT_GE(samples.size(), 2u);
    const MemorySample& first = samples[1 < samples.size() - 1 ? 1 : 0];
    const MemorySample& last = samples.back();
    EXPECT_LE(last.heapBytes - first.heapBytes, 64 * 1024)
        << "heap in use grew from " << first.heapBytes << " to " << last.heapBytes;
#if !defined(__SANITIZE_ADDRESS__)
    EXPECT_LE(last.rssKiB - first.rssKiB, 2048)
        << "resident memory grew from " << first.rssKiB << " KiB to " << last.rssKiB << " KiB";
#endif
}

}  // namespace
