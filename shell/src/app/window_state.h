// The main window's geometry kept across runs in ".window-state.json" beside the state file:
// size and maximized state, and position where the display server lets us place windows.
// Full screen and visibility are never kept, so a restored window is never shown by this.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "app/app.h"

namespace tallowmere {

inline constexpr std::string_view window_state_file_name = ".window-state.json";

// Only the main window's geometry is kept; pop-ups and the help window are not.
bool is_tracked_window(std::string_view label);

std::optional<WindowGeometry> parse_window_state(std::string_view bytes);
std::string serialize_window_state(const WindowGeometry& geometry);

void restore_window_state(App& app);
void save_window_state(App& app);

}  // namespace tallowmere
