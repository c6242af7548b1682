#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>

#include "platforms/web/WakeTickets.h"

namespace {

// The page's side: wakes asked for with a delay arrive in the order of their due times (the
// order asked for among equal ones), each running the program when its ticket is the latest.
// A program woken asks for its next wake, as the real one does after each tick.
struct Page {
    fw::WakeTickets tickets;
    std::multimap<int, std::uint32_t> pending;  // due time -> ticket
    int now = 0;

    void Ask(int delay) { pending.emplace(now + delay, tickets.Issue()); }

    // Delivers the next wake; returns whether it ran the program.
    bool DeliverNext(int nextDelay) {
        const auto first = pending.begin();
        now = first->first;
        const std::uint32_t ticket = first->second;
        pending.erase(first);
        if (!tickets.IsLatest(ticket)) return false;
        Ask(nextDelay);
        return true;
    }
};

TEST(WakeTicketsTest, OnlyTheWakeAskedForLastRunsWhicheverArrivesFirst) {
    // An event asks again while a wake is out: the new wake may be due sooner or later.
    for (const int secondDelay : {0, 1, 5}) {
        SCOPED_TRACE("second wake asked " + std::to_string(secondDelay) + " ms ahead");
        Page page;
        page.Ask(1);
        page.Ask(secondDelay);
        int ran = 0;
        // Each wake that runs asks for its next one far ahead; both first wakes arrive before.
        while (page.pending.begin()->first < 100) ran += page.DeliverNext(100) ? 1 : 0;
        EXPECT_EQ(ran, 1);
        EXPECT_EQ(page.pending.size(), 1u);
    }
}

TEST(WakeTicketsTest, EventsBetweenWakesNeverStartASecondChainOfWakes) {
    // A 1 ms timer's chain of wakes; every few wakes an event (a frame, a key) asks again with
    // an immediate wake while the chain's delayed one is out, as the plan does near a tick.
    Page page;
    page.Ask(1);
    for (int i = 0; i < 1000; ++i) {
        if (i % 3 == 0) page.Ask(0);
        page.DeliverNext(1);
        std::size_t live = 0;
        for (const auto& [due, ticket] : page.pending) live += page.tickets.IsLatest(ticket);
        // One, and never none: the chain goes on.
        ASSERT_EQ(live, 1u) << "after " << i + 1 << " wakes";
    }
}

TEST(WakeTicketsTest, AWithdrawnWakeRunsNothing) {
    Page page;
    page.Ask(1);
    page.tickets.Withdraw();
    EXPECT_FALSE(page.DeliverNext(1));
    EXPECT_TRUE(page.pending.empty());
}

}  // namespace
