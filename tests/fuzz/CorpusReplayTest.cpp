// Every file of the committed fuzz corpus, decoded as the fuzz target decodes it, run through
// the game with every invariant checked: the corpus stays a regression suite in every build.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <vector>

#include "stress/EventModel.h"
#include "stress/Harness.h"

namespace {

std::vector<std::filesystem::path> CorpusFiles() {
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(BLOCKFALL_FUZZ_CORPUS)) {
        if (entry.is_regular_file()) files.push_back(entry.path());
    }
    std::sort(files.begin(), files.end());
    return files;
}

TEST(FuzzCorpus, EveryInputKeepsEveryInvariant) {
    const auto files = CorpusFiles();
    ASSERT_FALSE(files.empty()) << "no corpus in " << BLOCKFALL_FUZZ_CORPUS;
    std::size_t events = 0;
    for (const auto& path : files) {
        std::ifstream in(path, std::ios::binary);
        const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in),
                                              std::istreambuf_iterator<char>()};
        const stress::Decoded input = stress::Decode(bytes.data(), bytes.size());
        // Eight bytes only seed the game: an input without events tests nothing.
        EXPECT_FALSE(input.events.empty()) << path.filename() << " decodes to no event";
        events += input.events.size();
        const auto failure = stress::Replay(input.seed, input.events);
        EXPECT_FALSE(failure.has_value())
            << path.filename() << ": " << failure->violation.ToString() << " during event "
            << failure->eventIndex << "\n  BLOCKFALL_STRESS_REPLAY=\"" << input.seed << ": "
            << stress::Format(std::vector<stress::Event>(
                   input.events.begin(), input.events.begin() + failure->eventIndex + 1))
            << "\"";
    }
    std::cout << "fuzz corpus: " << files.size() << " inputs, " << events << " events\n";
}

}  // namespace
