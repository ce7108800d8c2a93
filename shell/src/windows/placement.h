// Where the main window comes up: the place it was left in when that is still on a screen,
// else centred on the primary monitor, never larger than the screen and never off it.
#pragma once

#include <optional>
#include <vector>

#include "state/window_geometry.h"

namespace tallowmere {

struct Placement {
    Size inner_size;
    Size min_inner_size;
    std::optional<Point> position;  // nothing: the window manager places the window
    bool maximized = false;
};

// The window's place from its saved geometry (if any) and the monitors' work areas (primary
// first; empty when the display server does not tell).  Where work areas are not known (as on
// Wayland) the areas are whole monitors and the compositor places the window.
Placement place_window(const std::optional<WindowGeometry>& saved, Size default_size, Size min_size,
                       const std::vector<Rect>& work_areas, bool work_areas_known);

}  // namespace tallowmere
