// libFuzzer target: fuzzer bytes decoded into the stress test's events and run through the
// same game harness and invariant checker. Built by `make fuzz` with clang; the committed
// corpus is replayed in every build by CorpusReplayTest.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "stress/EventModel.h"
#include "stress/Harness.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const stress::Decoded input = stress::Decode(data, size);
    if (const auto failure = stress::Replay(input.seed, input.events)) {
        std::fprintf(stderr, "broken invariant: %s\n  during event %zu (%s)\n",
                     failure->violation.ToString().c_str(), failure->eventIndex,
                     stress::Describe(input.events[failure->eventIndex]).c_str());
        std::vector<stress::Event> prefix(input.events.begin(),
                                          input.events.begin() + failure->eventIndex + 1);
        std::fprintf(stderr, "  BLOCKFALL_STRESS_REPLAY=\"%llu: %s\"\n",
                     static_cast<unsigned long long>(input.seed), stress::Format(prefix).c_str());
        std::abort();
    }
    return 0;
}
