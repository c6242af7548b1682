#pragma once
#include <linux/input.h>
#include <linux/joystick.h>

#include <bitset>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <string>
#include <vector>

#include "Commands.h"
#include "IoctlAnswer.h"

namespace vpad {

// The pad behind event0 and js0, as an evdev node and the joydev node beside it keep it: the
// buttons' and axes' state, and a queue of records for each open file (`struct input_event` on
// event0, `struct js_event` on js0). An evdev file starts with nothing queued (a new reader asks
// for the state by ioctl, as SDL does); a joydev file starts with its JS_EVENT_INIT records.
// Knows nothing of FUSE: VpadFs.cpp serves it.
class PadDevice {
  public:
    using ClientId = std::uint64_t;
    enum class Interface { Evdev, Joydev };

    // Records a reader's queue holds before it overflows; then, as evdev does, the queue is
    // emptied and one SYN_DROPPED tells the reader to read the state again (joydev queues its
    // JS_EVENT_INIT records again).
    static constexpr std::size_t kQueueLimit = 1024;

    PadDevice();

    bool Plugged() const { return plugged_; }
    // Counts the plug-ins: each one is a new device, which earlier files never see again.
    unsigned Generation() const { return generation_; }

    // Applies one write's commands in order, each changed button or axis an event, each report
    // closed by SYN_REPORT; while unplugged, buttons and axes are ignored. Unplugging releases
    // everything, so that a pad plugged in again starts at rest.
    void Apply(const std::vector<Command>& commands);

    ClientId Open(Interface interface);
    void Close(ClientId id);
    // False once the pad the file was opened on has been unplugged (its reads fail with ENODEV).
    bool Alive(ClientId id) const;
    bool HasEvents(ClientId id) const;
    // Moves as many whole records out of the client's queue as fit in `size` bytes: none if
    // not even one fits (a read that small fails with EINVAL).
    std::vector<std::uint8_t> Take(ClientId id, std::size_t size);
    std::size_t RecordSize(ClientId id) const;

    IoctlAnswer Ioctl(ClientId id, unsigned cmd, std::size_t outSize) const;

    // The control file's text: "plugged 1", "readers N" (open files on the present pad),
    // "queued N" (events not yet read), one per line.
    std::string Status() const;

  private:
    struct Client {
        Interface interface;
        unsigned generation;
        std::deque<input_event> events;
        std::deque<js_event> joyEvents;
        std::size_t Queued() const { return events.size() + joyEvents.size(); }
    };

    IoctlAnswer EvdevIoctl(unsigned cmd, std::size_t size) const;
    // Every button up, every axis at rest.
    void Rest();
    void Emit(std::uint16_t type, std::uint16_t code, std::int32_t value);
    void EndReport();
    void SetPlugged(bool plugged);

    bool plugged_ = true;
    unsigned generation_ = 1;
    std::bitset<KEY_CNT> keys_;
    std::int32_t abs_[ABS_CNT] = {};
    // Each axis as joydev last reported it: it reports a change of the scaled value only.
    std::int16_t joyAbs_[ABS_CNT] = {};
    bool reportOpen_ = false;
    ClientId nextClient_ = 1;
    std::map<ClientId, Client> clients_;
};

}  // namespace vpad
