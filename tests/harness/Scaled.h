#pragma once
#include <optional>

#include "harness/Capture.h"
#include "harness/GameScreen.h"

// Pictures of a window shown N times enlarged: each pixel of the game an N x N square.
namespace e2e {

// The part of `c` at (left, top) of `width` x `height` pixels; throws if it reaches outside.
Capture Crop(const Capture& c, int left, int top, int width, int height);

// How many n x n squares of `c` (from its top-left corner) hold more than one colour: 0 for a
// crisp enlargement, many for a blurred one.
int MixedSquares(const Capture& c, int n);

// The picture 1/n the size: the top-left pixel of every n x n square.
Capture Shrunk(const Capture& c, int n);

// Where the game's client area begins inside a larger picture (a compositor's screen) when the
// game is shown n times enlarged: found from the bottom edge of the board's frame.
std::optional<screen::Point> FindGameOrigin(const Capture& c, int n);

// How many rows right above a client area `width` pixels wide at `origin` of a compositor's
// picture are mostly one colour other than the desktop's background (the picture's top right
// corner), as a title bar's rows are.
int TitleBarRows(const Capture& c, screen::Point origin, int width);

// The game's client area on a compositor's output shown n times enlarged: where it lies and the
// picture of it at that size; nothing unless the whole client area is on the output.
struct GameOnOutput {
    screen::Point origin;
    Capture enlarged;
};
std::optional<GameOnOutput> FindGameOnOutput(const Capture& output, int n);

}  // namespace e2e
