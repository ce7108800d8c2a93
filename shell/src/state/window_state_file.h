// The main window's geometry kept across runs in ".window-state.json", beside the state file:
// size and maximized state, and position where the display server lets us place windows.
// Full screen and visibility are never kept, so a restored window is never shown by this.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "state/window_geometry.h"

namespace tallowmere {

inline constexpr std::string_view window_state_file_name = ".window-state.json";

// Nothing when the bytes hold no usable geometry of the main window.
std::optional<WindowGeometry> parse_window_state(std::string_view bytes);
std::string serialize_window_state(const WindowGeometry& geometry);

// Nothing when the file is missing, unreadable or damaged.  Nothing also when it is beyond the
// state files' bounds, and `warning`, when given, then gets the line that says so.
std::optional<WindowGeometry> load_window_state(const std::filesystem::path& file,
                                                std::string* warning = nullptr);
// Replaces the file whole; false when it could not be written.
bool save_window_state(const std::filesystem::path& file, const WindowGeometry& geometry);

}  // namespace tallowmere
