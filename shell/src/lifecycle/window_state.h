// The main window's geometry across runs: read at start-up, written shortly after it stops
// changing, at a close and at quit.  Secondary windows are never kept.
#pragma once

#include <optional>

#include "app/app.h"
#include "state/window_state_file.h"

namespace tallowmere {

std::optional<WindowGeometry> saved_main_geometry(const App& app);

// Writes the main window's geometry now.
void save_main_geometry(App& app);

// The main window moved or changed size or state: its geometry is written once it has been
// still for a moment, so that dragging or resizing writes the file once, not at every step.
void schedule_main_geometry_save(App& app);

}  // namespace tallowmere
