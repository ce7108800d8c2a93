// The network session's downloads, reported to the core, and the desktop places they end in.
#pragma once

#include <webkit/webkit.h>

#include <filesystem>
#include <optional>

#include "app/app.h"

namespace tallowmere::gtk {

// Follows the download from its start to its end on behalf of the core.
void follow_download(App& app, WebKitDownload* download);

// The XDG download directory, else "Downloads" in the home folder.
std::optional<std::filesystem::path> downloads_folder();

// Adds the file to the desktop's recently used files (recently-used.xbel).
void add_to_recent_files(const std::filesystem::path& file);

}  // namespace tallowmere::gtk
