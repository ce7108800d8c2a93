#include "windows/zoom.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "windows/page_sync.h"

namespace tallowmere {
namespace {

constexpr std::size_t unit_step = 5;  // the factor 1.0
// The stored factor may be a step written with fewer digits (0.675 for 0.67).
constexpr double step_tolerance = 0.01;

std::size_t step_index(double factor) {
    for (std::size_t i = 0; i < zoom_steps.size(); ++i) {
        if (std::abs(zoom_steps[i] - factor) < step_tolerance) return i;
    }
    return unit_step;
}

}  // namespace

double next_zoom(double current, ZoomAction action) {
    if (action == ZoomAction::reset) return 1.0;
    const std::size_t i = step_index(current);
    if (action == ZoomAction::in) return zoom_steps[std::min(i + 1, zoom_steps.size() - 1)];
    return zoom_steps[i == 0 ? 0 : i - 1];
}

void step_zoom(App& app, ZoomAction action) {
    const double factor = next_zoom(zoom(app.state), action);
    // The file holds the new factor before any window shows it.
    set_zoom(app.state, factor);
    for (const auto& label : app.platform.window_labels()) {
        app.platform.set_page_zoom(label, factor);
        sync_page(app, label);
    }
}

}  // namespace tallowmere
