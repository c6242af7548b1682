#pragma once
#include <cstdint>
#include <map>
#include <vector>

#include "framework/Backend.h"
#include "framework/PolledPads.h"

namespace fw {

// One pad of the Gamepad API's "standard" mapping as one poll of navigator.getGamepads() finds
// it: bit i of `buttons` is buttons[i].pressed, and the left stick is axes[0] and axes[1],
// which have the framework's signs already (negative left and up).
using StandardPadState = PolledPad;

// The events that take the pad `pad` from `before` to `after`, as the framework's InputEvent
// contract has them: buttons by position (0 south, 1 east, 2 west, 3 north, 4 and 5 the
// shoulders, 8 Back, 9 Start, 12 to 15 the d-pad, 16 Guide; the triggers and the sticks' presses
// left out), those let go before those pressed and Back before Start; the stick in [-1, 1], a
// move reported only when it changes the value by a step of 1/128 or comes back to rest.
void StandardPadChanges(int pad, const StandardPadState& before, const StandardPadState& after,
                        std::int64_t timestampUs, std::vector<InputEvent>& out);

// The pads the page has told of, by the Gamepad API's index (which no other pad has while this
// one is connected), each as it stood at its last poll.
class WebPads {
  public:
    // A pad came: added, then what it holds as the poll that found it saw it.
    void Added(int pad, const StandardPadState& state, std::int64_t timestampUs,
               std::vector<InputEvent>& out);
    void Polled(int pad, const StandardPadState& state, std::int64_t timestampUs,
                std::vector<InputEvent>& out);
    void Removed(int pad, std::int64_t timestampUs, std::vector<InputEvent>& out);

  private:
    std::map<int, StandardPadState> pads_;
};

}  // namespace fw
