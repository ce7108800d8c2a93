// The launch page's background, which the main window shows before the page draws, so that the
// first thing seen of the window is already the page's colour.
#pragma once

#include "app/platform.h"

namespace tallowmere {

// As dist/index.html draws its body in the light and the dark scheme.
inline constexpr SchemeColours launch_background{{0xff, 0xff, 0xff}, {0x0b, 0x0d, 0x12}};

}  // namespace tallowmere
