#include "lifecycle/window_state.h"

#include <chrono>

#include "state/data_paths.h"

namespace tallowmere {
namespace {

constexpr std::chrono::milliseconds settle_delay{1000};

}  // namespace

std::optional<WindowGeometry> saved_main_geometry(const App& app) {
    const auto path = window_state_path(app.state);
    if (!path) return std::nullopt;
    std::string warning;
    auto geometry = load_window_state(*path, &warning);
    if (!warning.empty()) app.platform.warn(warning);
    return geometry;
}

// A failed write is not reported anywhere: the next change or the quit tries again.
void save_main_geometry(App& app) {
    const auto path = window_state_path(app.state);
    if (!path) return;
    auto geometry = app.platform.window_geometry(main_label);
    if (!geometry) return;
    // Where the display server tells no place (Wayland), the place known before, from a run on
    // X11, stays for the next run there.
    const auto& saved = app.state.geometry_saving.saved;
    if (!geometry->position && saved) geometry->position = saved->position;
    if (geometry == saved) return;
    if (save_window_state(*path, *geometry)) app.state.geometry_saving.saved = geometry;
}

void schedule_main_geometry_save(App& app) {
    const auto change = ++app.state.geometry_saving.changes;
    app.platform.after(settle_delay, [&app, change] {
        if (app.state.geometry_saving.changes == change) save_main_geometry(app);
    });
}

}  // namespace tallowmere
