#pragma once
#include <cstdint>

namespace fw {

// A wake asked of the page cannot be taken back: the browser runs every one, each in its own
// task and not always in the order asked for (an immediate wake asked after a delayed one runs
// first). So each is asked for with a ticket, and only the wake holding the latest ticket
// runs the program; the others arrive to nothing. Tickets only ever count up: were they
// restarted, a wake asked for long ago could hold the same number as the latest and run too,
// and from then on two chains of wakes would each ask for the next.
class WakeTickets {
  public:
    // A ticket for the next wake, making every earlier one stale.
    std::uint32_t Issue() { return ++latest_; }
    // No wake is wanted: every ticket out is stale.
    void Withdraw() { ++latest_; }
    bool IsLatest(std::uint32_t ticket) const { return ticket == latest_; }

  private:
    std::uint32_t latest_ = 0;
};

}  // namespace fw
