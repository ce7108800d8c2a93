// The app's own folders under the user's XDG base directories, named after the app id: where
// the shell's state files, the engine's site data and its cache live.
#pragma once

#include <filesystem>
#include <optional>

namespace tallowmere::gtk {

// $XDG_DATA_HOME/<app id>; nothing where the desktop names no data folder.
std::optional<std::filesystem::path> app_data_dir();
// $XDG_CACHE_HOME/<app id>; nothing where the desktop names no cache folder.
std::optional<std::filesystem::path> app_cache_dir();

}  // namespace tallowmere::gtk
