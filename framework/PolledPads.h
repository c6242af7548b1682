#pragma once
#include <cmath>
#include <cstdint>
#include <span>
#include <utility>

#include "framework/Backend.h"

namespace fw {

// A controller as a backend that must poll it (XInput, the Gamepad API) finds it in one poll:
// its buttons as the platform's bits, and the left stick in [-1, 1] with the framework's signs.
struct PolledPad {
    std::uint32_t buttons = 0;
    float leftX = 0;
    float leftY = 0;
};

// One of the platform's button bits and the button at that place.
struct PolledButton {
    std::uint32_t bit;
    PadButton button;
};

// The smallest move of a stick axis a poll reports; a return to rest is always reported.
inline constexpr float kPolledAxisStep = 1.0f / 128;

// Appends to `out` (a container of InputEvent) the events that take pad `pad` from `before` to
// `after`, as the InputEvent contract has them: the buttons of `table` let go before those
// pressed, as a poll cannot tell their order, each in the table's order (so a table with Back
// before Start makes both pressed in one poll Back held with Start); then each stick axis that
// moved by a step or came back to rest, the one that ends farther from rest first: the stick,
// read as a d-pad at each move, then points at once the way a diagonal push ends, where the
// other axis alone would be a direction of its own. Bits outside the table command nothing.
template <class Out>
void PolledPadChanges(int pad, std::span<const PolledButton> table, const PolledPad& before,
                      const PolledPad& after, std::int64_t timestampUs, Out& out) {
    auto event = [&](InputEvent::Kind kind) {
        InputEvent ev{kind, 0, timestampUs};
        ev.pad = pad;
        return ev;
    };
    for (const bool pressed : {false, true}) {
        for (const PolledButton& b : table) {
            const bool was = (before.buttons & b.bit) != 0;
            const bool is = (after.buttons & b.bit) != 0;
            if (was == is || is != pressed) continue;
            InputEvent ev =
                event(is ? InputEvent::Kind::PadButtonDown : InputEvent::Kind::PadButtonUp);
            ev.button = b.button;
            out.push_back(ev);
        }
    }
    struct Axis {
        PadAxis axis;
        float from;
        float to;
    };
    Axis axes[] = {{PadAxis::LeftX, before.leftX, after.leftX},
                   {PadAxis::LeftY, before.leftY, after.leftY}};
    if (std::fabs(axes[1].to) > std::fabs(axes[0].to)) std::swap(axes[0], axes[1]);
    for (const auto& a : axes) {
        const bool rests = a.to == 0.0f && a.from != 0.0f;
        if (!rests && std::fabs(a.to - a.from) < kPolledAxisStep) continue;
        InputEvent ev = event(InputEvent::Kind::PadAxisMoved);
        ev.axis = a.axis;
        ev.value = a.to;
        out.push_back(ev);
    }
}

}  // namespace fw
