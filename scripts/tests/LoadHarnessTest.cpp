// The load harness (scripts/test-under-load.sh) keeps to a set of CPUs, and its load figure is the
// run queue of those CPUs alone (scripts/load/run_queue.py): a busy loop on a CPU shows in every
// sample of it, and CPUs the machine lacks are refused in one line before anything starts.
#include <gtest/gtest.h>

#include <sched.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "Support.h"

namespace packaging {
namespace {

const std::string kSource = BLOCKFALL_SOURCE_DIR;

// The CPUs this test may run on, lowest first.
std::vector<int> AllowedCpus() {
    cpu_set_t set;
    CPU_ZERO(&set);
    std::vector<int> cpus;
    if (sched_getaffinity(0, sizeof set, &set) == 0) {
        for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
            if (CPU_ISSET(cpu, &set)) cpus.push_back(cpu);
        }
    }
    return cpus;
}

// The thread counts of the sampler's lines ("<time> <threads>").
std::vector<int> Samples(const std::string& output) {
    std::istringstream lines(output);
    std::vector<int> counts;
    long long time = 0;
    int threads = 0;
    while (lines >> time >> threads) counts.push_back(threads);
    return counts;
}

TEST(LoadHarnessTest, RunQueueCountsABusyLoopOnItsCpu) {
    const std::vector<int> cpus = AllowedCpus();
    ASSERT_FALSE(cpus.empty());
    const std::string busy = std::to_string(cpus.back());
    // Every sample finds the loop, which is always running or ready to run on its CPU. (That
    // another CPU is quiet meanwhile cannot be had on a busy machine.)
    const auto result =
        RunCommand("taskset -c " + busy + " sh -c 'while :; do :; done' & loop=$!; python3 " +
                   Quoted(kSource + "/scripts/load/run_queue.py") + " --cpus " + busy +
                   " --every 0.1 --samples 5; status=$?; kill $loop; exit $status");
    ASSERT_EQ(result.exitCode, 0) << result.output;
    const std::vector<int> samples = Samples(result.output);
    ASSERT_EQ(samples.size(), 5u) << result.output;
    for (int threads : samples) EXPECT_GE(threads, 1) << result.output;
}

TEST(LoadHarnessTest, RefusesCpusTheMachineLacksInOneLine) {
    const auto result = RunCommand("LOAD_CPUS=100000 bash " +
                                   Quoted(kSource + "/scripts/test-under-load.sh") + " x11 2>&1");
    EXPECT_EQ(result.exitCode, 2) << result.output;
    EXPECT_EQ(std::count(result.output.begin(), result.output.end(), '\n'), 1) << result.output;
    EXPECT_NE(result.output.find("LOAD_CPUS"), std::string::npos) << result.output;
}

}  // namespace
}  // namespace packaging
