/*
 * Each pad carries two sets of bits, down for what the hardware reports and live for the presses
 * the form has been given, and the difference between them decides what is delivered. Handle sends
 * buttons straight to Down and Up, while axis values go through Stick, which turns a change of
 * direction into the same two calls. One timer serves all pads, and repeatOf_ counts only while
 * that timer is enabled.
 */
#include "framework/Pads.h"

#include <algorithm>

namespace fw {

namespace {

std::size_t Bit(PadButton button) {
    return static_cast<std::size_t>(button);
}

// A timer's interval for a span of microseconds: whole milliseconds, at least one.
std::uint32_t TimerMs(std::int64_t us) {
    // Rounds to the nearest millisecond: 1499 us gives 1, 1500 gives 2, and 0 is raised to 1.
    return static_cast<std::uint32_t>(std::max<std::int64_t>(1, (us + 500) / 1000));
}

}  // namespace

Pads::Pads(TimerService& timers, TimingSource timing, PressHandler onPress,
           RemovedHandler onRemoved)
    : timing_(std::move(timing)),
      onPress_(std::move(onPress)),
      onRemoved_(std::move(onRemoved)),
      repeat_(timers) {
    repeat_.OnTimer = [this](TObject*) { RepeatTick(); };
}

void Pads::Handle(const InputEvent& ev) {
    using Kind = InputEvent::Kind;
    switch (ev.kind) {
        case Kind::FocusGained:
            focused_ = true;
            break;
        case Kind::FocusLost:
            focused_ = false;
            // Only the live bits are cleared. A button held across the focus change stays in down,
            // so another down report of it is dropped until it has come up.
            for (Pad& pad : pads_) CancelAll(pad);
            break;
        case Kind::PadAdded:
            Find(ev.pad);
            break;
        case Kind::PadRemoved: {
            const auto it = std::find_if(pads_.begin(), pads_.end(),
                                         [&](const Pad& p) { return p.id == ev.pad; });
            if (it == pads_.end()) break;
            // The cancels need the pad's entry, so they precede the erase; onRemoved_ then runs
            // with the pad already gone from Attached().
            CancelAll(*it);
            pads_.erase(it);
            if (onRemoved_) onRemoved_(ev.pad);
            break;
        }
        case Kind::PadButtonDown:
            if (static_cast<int>(ev.button) < kPadPhysicalButtons) Down(Find(ev.pad), ev.button);
            break;
        case Kind::PadButtonUp:
            if (static_cast<int>(ev.button) < kPadPhysicalButtons) Up(Find(ev.pad), ev.button);
            break;
        case Kind::PadAxisMoved: {
            Pad& pad = Find(ev.pad);
            const float value = std::clamp(ev.value, -1.0f, 1.0f);
            (ev.axis == PadAxis::LeftX ? pad.x : pad.y) = value;
            // Axes arrive one at a time, so each is judged with the last known value of the other.
            Stick(pad);
            break;
        }
        default:
            break;
    }
}

Pads::Pad& Pads::Find(int id) {
    for (Pad& pad : pads_) {
        if (pad.id == id) return pad;
    }
    Pad& pad = pads_.emplace_back();
    pad.id = id;
    return pad;
}

bool Pads::Held(int pad, PadButton button) const {
    for (const Pad& p : pads_) {
        if (p.id == pad) return p.live.test(Bit(button));
    }
    return false;
}

std::optional<PadPress> Pads::Repeating() const {
    if (!repeat_.Enabled()) return std::nullopt;
    return repeatOf_;
}

void Pads::Down(Pad& pad, PadButton button) {
    if (pad.down.test(Bit(button))) return;  // a second report of a button already down
    // Recorded even without the focus, so that a repeated report after the focus arrives is not
    // taken for a new press.
    pad.down.set(Bit(button));
    if (!focused_) return;
    pad.live.set(Bit(button));
    if (repeating_.test(Bit(button))) {
        const PadRepeatTiming timing = timing_ ? timing_() : kDefaultPadRepeat;
        // The earlier repeat ends even when the new timing has no interval and so starts none.
        StopRepeat();
        if (timing.intervalUs > 0) {
            repeatOf_ = PadPress{pad.id, button, PadAction::Repeat};
            repeatIntervalMs_ = TimerMs(timing.intervalUs);
            repeat_.SetInterval(TimerMs(timing.delayUs));
            repeat_.SetEnabled(true);
        }
    }
    // Delivered last, so a handler that asks Held or Repeating finds this press already counted.
    Deliver(pad.id, button, PadAction::Press);
}

void Pads::Up(Pad& pad, PadButton button) {
    pad.down.reset(Bit(button));
    // The press was never delivered, or was cancelled since, so the form gets no Release.
    if (!pad.live.test(Bit(button))) return;
    pad.live.reset(Bit(button));
    // Another pad may be repeating the same button, so both the pad and the button must match.
    if (repeat_.Enabled() && repeatOf_.pad == pad.id && repeatOf_.button == button) StopRepeat();
    Deliver(pad.id, button, PadAction::Release);
}

void Pads::Stick(Pad& pad) {
    const std::optional<PadButton> before = pad.stick.Held();
    const std::optional<PadButton> after = pad.stick.Update(pad.x, pad.y);
    if (before == after) return;
    // Release comes before Press, so the form never sees two directions of one stick held
    // together.
    if (before) Up(pad, *before);
    if (after) Down(pad, *after);
}

void Pads::CancelAll(Pad& pad) {
    if (repeat_.Enabled() && repeatOf_.pad == pad.id) StopRepeat();
    for (int b = 0; b < kPadButtonCount; ++b) {
        if (!pad.live.test(b)) continue;
        pad.live.reset(b);
        Deliver(pad.id, static_cast<PadButton>(b), PadAction::Cancel);
    }
}

void Pads::Deliver(int pad, PadButton button, PadAction action) {
    if (onPress_) onPress_(PadPress{pad, button, action});
}

void Pads::RepeatTick() {
    // From the second repeat on, the interval; the timer keeps its phase from there.
    repeat_.SetInterval(repeatIntervalMs_);
    Deliver(repeatOf_.pad, repeatOf_.button, PadAction::Repeat);
}

}  // namespace fw
