// Small files that must never be seen half-written.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace tallowmere {

// The whole content of a regular file; nothing when it cannot be read.
std::optional<std::string> read_small_file(const std::filesystem::path& file);

// Replaces the file's content in one step (a temporary file in the same directory renamed over
// it), creating the directory and its parents when missing.  False when it could not.
bool replace_file(const std::filesystem::path& file, std::string_view bytes);

}  // namespace tallowmere
