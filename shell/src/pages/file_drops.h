// Files dropped on a window from another app.  The engine hands a page no File for a drop (its
// data transfers keep files from pages on this platform), so the shell takes the files from the
// drag itself: the platform reports the files of each drag from another app as it crosses a
// window, and the page that got the drop asks for them right after it (the bridge does this).
// A page never names a file: it gets only what the person dragged onto its own window.
#pragma once

#include <chrono>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "app/app.h"

namespace tallowmere {

// How long after the drag was last seen over the window its files can still be asked for.
inline constexpr std::chrono::seconds file_drop_window{10};
// The most the files of one drop may hold together; a larger drop gives the page no files.
inline constexpr std::size_t file_drop_limit = std::size_t{64} * 1024 * 1024;

// A drag from another app that carries these local files is over (or just left) the window.
void handle_file_drag(App& app, std::string_view label, std::vector<std::filesystem::path> files);

// The files of the drag the window saw last, as the page's answer: a JSON array of
// {"name", "data"} (the contents in base64), once; an empty array when there is none, when it
// was seen too long ago, when a file cannot be read, or when together they pass the limit.
std::string take_dropped_files(App& app, std::string_view label);

}  // namespace tallowmere
