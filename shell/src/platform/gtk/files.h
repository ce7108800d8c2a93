// The GTK layer's file I/O, and whether the process runs inside a Flatpak sandbox, which
// changes where several desktop services are reached.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace tallowmere::gtk {

// Flatpak puts /.flatpak-info at the root of every sandbox it starts.
bool in_flatpak();

// A text file's whole contents; nothing when it is missing or cannot be read.
std::optional<std::string> read_text_file(const std::filesystem::path& file);
// Writes a new file and renames it over the old one, so a reader never sees a part; makes the
// folder when there is none.  False when it could not.
bool replace_text_file(const std::filesystem::path& file, std::string_view contents);
// True when there is no such file afterwards.
bool remove_text_file(const std::filesystem::path& file);

// The executable the process runs, as installed; nothing when the kernel does not tell.
std::optional<std::filesystem::path> running_executable();

}  // namespace tallowmere::gtk
