// Small files that must never be seen half-written.
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace tallowmere {

// The content of a regular file, whole when it is at most `limit` bytes; of a longer one, the
// first bytes past the limit and no more.  Nothing when it cannot be read.
std::optional<std::string> read_small_file(const std::filesystem::path& file, std::size_t limit);

// Replaces the file's content in one step (a temporary file in the same directory renamed over
// it), creating the directory and its parents when missing.  False when it could not.
bool replace_file(const std::filesystem::path& file, std::string_view bytes);

}  // namespace tallowmere
