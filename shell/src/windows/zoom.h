// One zoom factor for every window, stepped through a fixed ladder and kept across restarts.
#pragma once

#include <array>

#include "app/app.h"

namespace tallowmere {

enum class ZoomAction { in, out, reset };

inline constexpr std::array<double, 11> zoom_steps = {0.5, 0.67, 0.75, 0.8,  0.9, 1.0,
                                                      1.1, 1.25, 1.5,  1.75, 2.0};

// The factor one step from `current`; a factor that is no step counts as 1.0.
double next_zoom(double current, ZoomAction action);
// Stores the next factor, then applies it to every open window and tells each page.
void step_zoom(App& app, ZoomAction action);

}  // namespace tallowmere
