#pragma once
#include <linux/input.h>

#include <bitset>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <string>
#include <vector>

#include "Commands.h"

namespace vpad {

// The pad behind event0, as an evdev node keeps it: the buttons' and axes' state, and a queue
// of events for each open file, which starts empty at open (a new reader asks for the state by
// ioctl, as SDL does). Knows nothing of FUSE: VpadFs.cpp serves it.
class PadDevice {
  public:
    using ClientId = std::uint64_t;

    // An ioctl's answer: `error` 0 and `result` with the bytes to copy out, or an errno.
    struct IoctlAnswer {
        int error = 0;
        int result = 0;
        std::vector<std::uint8_t> out;
    };

    // Events a reader's queue holds before it overflows; then, as evdev does, the queue is
    // emptied and one SYN_DROPPED tells the reader to read the state again.
    static constexpr std::size_t kQueueLimit = 1024;

    bool Plugged() const { return plugged_; }
    // Counts the plug-ins: each one is a new device, which earlier files never see again.
    unsigned Generation() const { return generation_; }

    // Applies one write's commands in order, each changed button or axis an event, each report
    // closed by SYN_REPORT; while unplugged, buttons and axes are ignored. Unplugging releases
    // everything, so that a pad plugged in again starts at rest.
    void Apply(const std::vector<Command>& commands);

    ClientId Open();
    void Close(ClientId id);
    // False once the pad the file was opened on has been unplugged (its reads fail with ENODEV).
    bool Alive(ClientId id) const;
    bool HasEvents(ClientId id) const;
    // Moves up to `max` events out of the client's queue.
    std::vector<input_event> Take(ClientId id, std::size_t max);

    IoctlAnswer Ioctl(unsigned cmd, std::size_t outSize) const;

    // The control file's text: "plugged 1", "readers N" (open files on the present pad),
    // "queued N" (events not yet read), one per line.
    std::string Status() const;

  private:
    struct Client {
        unsigned generation;
        std::deque<input_event> queue;
    };

    void Emit(std::uint16_t type, std::uint16_t code, std::int32_t value);
    void EndReport();
    void SetPlugged(bool plugged);

    bool plugged_ = true;
    unsigned generation_ = 1;
    std::bitset<KEY_CNT> keys_;
    std::int32_t abs_[ABS_CNT] = {};
    bool reportOpen_ = false;
    ClientId nextClient_ = 1;
    std::map<ClientId, Client> clients_;
};

}  // namespace vpad
