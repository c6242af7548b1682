#pragma once
#include "framework/PixelRect.h"

namespace fw {

// Where a window goes that was designed at `window` (its outer rectangle, frame included, in
// device pixels on the desktop) on a display whose usable area (the screen less panels and
// docks) is `workArea`. A window that fits keeps its designed position; otherwise it moves only
// as far as needed to fit, and a window larger than the area goes to the area's top-left corner
// on that axis.
PixelRect FitToWorkArea(const PixelRect& window, const PixelRect& workArea);

// The integer scale a desktop asks of a program that knows nothing of scaling, from the
// dots per inch it reports: whole multiples of 96 dpi, rounded down, and 1 below 192 dpi
// or when the value is missing or absurd.
int ScaleFromDpi(double dpi);

}  // namespace fw
