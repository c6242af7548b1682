#pragma once
#include <bitset>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "framework/Backend.h"
#include "framework/Pad.h"
#include "framework/StickDpad.h"
#include "framework/TTimer.h"

namespace fw {

class TimerService;

// Turns the backend's controller events into the presses the form handles (PadPress), the
// same way on every platform:
//
//   event                            what the form gets
//   a button down, focus held        Press; then Repeat after the delay and at each interval
//                                    while it is held, if it repeats (SetRepeating)
//   its button up                    Release, if its press was delivered
//   a stick axis moved               the stick as a d-pad (StickDpad): a Press of the new
//                                    direction, a Release of the one it leaves
//   the focus lost                   Cancel of everything pressed; nothing repeats
//   the focus gained                 nothing: a control held as it comes presses nothing
//                                    until it is let go and pressed again
//   a pad removed                    Cancel of everything it pressed, then OnRemoved
//   a down and an up in one poll     a Press and a Release: the press counts once
//
// Any number of pads play at once, each its own; a pad's events before its PadAdded are taken
// as its own all the same. Only the latest press of a control that repeats is repeated, as a
// desktop repeats only the latest key: a press of another control that repeats takes the
// repeat over, its release ends it, and a press that does not repeat (a turn) leaves it
// running. The repeats are ticks of a timer on the application's timer service, at the
// backend's timing (Backend::PadRepeat), read at each press that repeats.
class Pads {
  public:
    using PressHandler = std::function<void(const PadPress&)>;
    using RemovedHandler = std::function<void(int pad)>;
    using TimingSource = std::function<PadRepeatTiming()>;

    Pads(TimerService& timers, TimingSource timing, PressHandler onPress, RemovedHandler onRemoved);

    // Takes one focus or controller event; others are ignored.
    void Handle(const InputEvent& ev);
    // Which controls repeat while held; none at first.
    void SetRepeating(std::bitset<kPadButtonCount> controls) { repeating_ = controls; }

    bool Focused() const { return focused_; }
    int Attached() const { return static_cast<int>(pads_.size()); }
    // Whether `button` of `pad` was pressed and has not been released or cancelled since.
    bool Held(int pad, PadButton button) const;
    // The pad and control the repeat follows, if one repeats.
    std::optional<PadPress> Repeating() const;

  private:
    struct Pad {
        int id = 0;
        std::bitset<kPadButtonCount> down;  // as the pad stands, whatever the focus
        std::bitset<kPadButtonCount> live;  // pressed as the form saw it
        float x = 0;
        float y = 0;
        StickDpad stick;
    };

    Pad& Find(int id);
    void Down(Pad& pad, PadButton button);
    void Up(Pad& pad, PadButton button);
    void Stick(Pad& pad);
    void CancelAll(Pad& pad);
    void StopRepeat() { repeat_.SetEnabled(false); }
    void Deliver(int pad, PadButton button, PadAction action);
    void RepeatTick();

    TimingSource timing_;
    PressHandler onPress_;
    RemovedHandler onRemoved_;
    std::vector<Pad> pads_;
    bool focused_ = false;
    std::bitset<kPadButtonCount> repeating_;
    TTimer repeat_;
    PadPress repeatOf_;
    std::uint32_t repeatIntervalMs_ = 0;
};

}  // namespace fw
