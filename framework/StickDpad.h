#pragma once
#include <optional>

#include "framework/Pad.h"

namespace fw {

// Takes a stick's two axes as a d-pad of four directions (PadButton::StickUp to StickRight),
// at most one at a time:
//
//   the stick                                  the direction
//   both axes inside the dead zone             none
//   one axis out past kPressAt                 that axis's way; of two, the larger (X on a tie)
//   a direction held                           held while its own axis stays past kReleaseAt,
//                                              the other axis taking over only once it is past
//                                              kPressAt and ahead by kTakeOver
//
// The gap between the press and the release makes a stick that rests near the edge of the dead
// zone hold still instead of flickering, and the lead the other axis needs keeps a push along a
// diagonal on the direction it began with. Axis values are those of PadAxis: [-1, 1], negative
// left and up.
class StickDpad {
  public:
    static constexpr float kPressAt = 0.5f;
    static constexpr float kReleaseAt = 0.3f;
    static constexpr float kTakeOver = 0.2f;

    // The stick now stands at (x, y): the direction it gives.
    std::optional<PadButton> Update(float x, float y);
    std::optional<PadButton> Held() const { return held_; }

  private:
    std::optional<PadButton> held_;
};

}  // namespace fw
