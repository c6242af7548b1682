// The stick taken as a d-pad: the dead zone and its hysteresis, the larger axis, one direction
// at a time.
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "framework/StickDpad.h"

namespace {

using fw::PadButton;
// Holds no value, which is how the stick reports that no direction is held.
constexpr std::optional<PadButton> kNone;
constexpr std::optional<PadButton> kLeft = PadButton::StickLeft;
constexpr std::optional<PadButton> kRight = PadButton::StickRight;
constexpr std::optional<PadButton> kUp = PadButton::StickUp;
constexpr std::optional<PadButton> kDown = PadButton::StickDown;

struct At {
    float x, y;
    std::optional<PadButton> gives;
};

// The order of the path matters, since an answer depends on the direction already held: 0.35 gives
// kRight after 0.52 but kNone after 0.2.
struct Case {
    const char* name;
    std::vector<At> path;
};

// The points close in on each limit. From rest 0.49 gives nothing and 0.5 presses; a held
// direction survives 0.31 and is let go at 0.29. The other axis does not take over with a lead of
// 0.15 (0.75 against 0.6) but does with 0.25 (0.8 against 0.55).
TEST(StickDpad, EachPositionOnAPathGivesOneDirectionOrNone) {
    const Case cases[] = {
        {"rest and the dead zone give nothing",
         {{0, 0, kNone}, {0.45f, 0, kNone}, {0, -0.45f, kNone}}},
        {"each way past the press point",
         {{-0.5f, 0, kLeft},
          {0, 0, kNone},
          {0.5f, 0, kRight},
          {0, 0, kNone},
          {0, -0.5f, kUp},
          {0, 0, kNone},
          {0, 0.5f, kDown}}},
        {"held down to the release point, not beyond",
         {{-0.9f, 0, kLeft}, {-0.45f, 0, kLeft}, {-0.31f, 0, kLeft}, {-0.29f, 0, kNone}}},
        {"a stick resting at the edge does not flicker",
         {{0.51f, 0, kRight},
          {0.49f, 0, kRight},
          {0.52f, 0, kRight},
          {0.35f, 0, kRight},
          {0.5f, 0, kRight},
          {0.2f, 0, kNone},
          {0.49f, 0, kNone},
          {0.35f, 0, kNone}}},
        {"the larger axis wins from rest", {{0, 0.6f, kDown}, {0, 0, kNone}, {-0.7f, 0.6f, kLeft}}},
        {"an exact diagonal from rest is horizontal", {{0.7f, 0.7f, kRight}}},
        {"a diagonal keeps the direction it began with",
         {{-0.8f, 0, kLeft}, {-0.8f, 0.8f, kLeft}, {-0.75f, 0.85f, kLeft}, {-0.8f, 0.79f, kLeft}}},
        {"the other axis takes over once well ahead",
         {{-0.9f, 0, kLeft}, {-0.6f, 0.75f, kLeft}, {-0.55f, 0.8f, kDown}, {-0.7f, 0.7f, kDown}}},
        {"the other axis inside the dead zone never takes over",
         {{0, -0.6f, kUp}, {0.45f, -0.35f, kUp}, {0.45f, -0.2f, kNone}}},
        {"a flip across the middle within one report",
         {{-1, 0, kLeft}, {1, 0, kRight}, {0, 1, kDown}, {0, -1, kUp}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // One stick serves a whole path, carrying its held direction from point to point, and a
        // new one keeps paths apart.
        fw::StickDpad stick;
        for (const At& at : c.path) {
            EXPECT_EQ(stick.Update(at.x, at.y), at.gives) << "at (" << at.x << ", " << at.y << ")";
            // Held must agree with what Update has just returned, also when that is no direction.
            EXPECT_EQ(stick.Held(), at.gives);
        }
    }
}

}  // namespace
