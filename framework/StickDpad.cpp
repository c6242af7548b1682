/*
 * Remembers the direction last given, so the same stick position can give different answers: x at
 * 0.4 keeps a held StickRight but does not start one.
 */
#include "framework/StickDpad.h"

#include <cmath>

namespace fw {

namespace {

bool OnX(PadButton direction) {
    return direction == PadButton::StickLeft || direction == PadButton::StickRight;
}

// How far the stick stands towards `direction`: negative when it leans the other way.
float Towards(PadButton direction, float x, float y) {
    switch (direction) {
        case PadButton::StickLeft:
            return -x;
        case PadButton::StickRight:
            return x;
        case PadButton::StickUp:
            return -y;
        default:
            return y;
    }
}

}  // namespace

std::optional<PadButton> StickDpad::Update(float x, float y) {
    const float ax = std::fabs(x);
    const float ay = std::fabs(y);
    if (held_) {
        const float own = Towards(*held_, x, y);
        const float other = OnX(*held_) ? ay : ax;
        // With StickRight held at x 0.55, y at 0.7 leads by too little, while 0.8 hands over to
        // StickDown in this same call. A flick to the opposite side makes own negative, which also
        // releases.
        if (own < kReleaseAt || (other >= kPressAt && other > own + kTakeOver)) {
            held_.reset();
        } else {
            return held_;
        }
    }
    if (ax >= ay && ax >= kPressAt) {
        held_ = x < 0 ? PadButton::StickLeft : PadButton::StickRight;
    } else if (ay > ax && ay >= kPressAt) {
        held_ = y < 0 ? PadButton::StickUp : PadButton::StickDown;
    }
    return held_;
}

}  // namespace fw
