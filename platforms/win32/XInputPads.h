#pragma once
#include <array>
#include <cstdint>
#include <deque>
#include <optional>

#include "framework/Backend.h"

namespace fw {

// What XInput tells of one controller slot, reduced to what the game reads: whether a pad is
// there, its packet number (which changes whenever its state does), its buttons (XINPUT_GAMEPAD's
// wButtons bits) and its left stick (XInput's own units, Y positive up).
struct XInputSlot {
    bool connected = false;
    std::uint32_t packet = 0;
    std::uint16_t buttons = 0;
    std::int16_t leftX = 0;
    std::int16_t leftY = 0;
};

// The events that take slot `pad` from `before` to `after`, as the framework's InputEvent
// contract has them: a pad that comes is added and then reports what it holds; one that goes is
// removed and reports nothing more; buttons by position (A south, B east, X west, Y north), those
// let go before those pressed and Back before Start, the
// thumbs and triggers left out; the stick in [-1, 1] with the screen's signs (Y negated), a move
// reported only when it changes the value by a step of 1/128 or comes back to rest.
void XInputChanges(int pad, const XInputSlot& before, const XInputSlot& after,
                   std::int64_t timestampUs, std::deque<InputEvent>& out);

// The controllers under Win32 through XInput, loaded at run time (xinput1_4.dll, else
// xinput9_1_0.dll), so that a system without it only has no controllers. XInput tells of no
// change by itself: while a pad is attached its slot is read every kPollIntervalUs (an empty
// slot's read costs more than a pad's); every slot is read only when asked (Rescan: at start,
// when the system reports a device change and when the window is activated), so that no
// controller costs no wake-up. XInput finds the
// devices in the background at its first call and answers that none is connected until then
// (under Wine for about 40 ms, and once for 10 s in a process started as another that read it
// ended), so the first read is followed by a few more over the first seconds, kStartReadsUs
// after it, while none is found.
class XInputPads {
  public:
    static constexpr std::int64_t kPollIntervalUs = 10'000;
    static constexpr std::int64_t kStartReadsUs[] = {100'000, 500'000, 2'000'000, 5'000'000,
                                                     12'000'000};

    XInputPads() = default;
    ~XInputPads();
    XInputPads(const XInputPads&) = delete;
    XInputPads& operator=(const XInputPads&) = delete;

    // Reads every slot now and queues what changed; loads XInput at the first call. Its first
    // read can take tens of milliseconds, so the backend makes it once the first frame shows.
    void Rescan(std::int64_t nowUs, std::deque<InputEvent>& out);
    // When the slots are next to be read: set while a pad is attached.
    std::optional<std::int64_t> NextPollUs() const { return nextPollUs_; }
    // Reads the slots if their poll is due.
    void PollIfDue(std::int64_t nowUs, std::deque<InputEvent>& out);

  private:
    using GetState = unsigned long(__stdcall*)(unsigned long, void*);

    bool Load();
    // Reads the slots (only those with a pad attached, or all) and queues what changed.
    void Read(std::int64_t nowUs, bool attachedOnly, std::deque<InputEvent>& out);

    void* library_ = nullptr;
    GetState getState_ = nullptr;
    bool loadTried_ = false;
    std::array<XInputSlot, 4> slots_{};
    std::optional<std::int64_t> nextPollUs_;
    std::optional<std::int64_t> firstReadUs_;
    std::size_t startReads_ = 0;  // how many of kStartReadsUs have been made
};

}  // namespace fw
