// The bounds of what the shell reads from its data folder.  Its files hold a few hundred bytes
// nested two or three levels deep; one far bigger or deeper was written by another program or
// damaged, and is read as empty rather than costing the start-up time or memory.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace tallowmere {

inline constexpr std::size_t state_file_max_bytes = std::size_t{1024} * 1024;
// Containers (objects and arrays) open at once, the file's own outer one counted.
inline constexpr std::size_t state_file_max_depth = 64;

// Why the bytes are beyond the bounds ("larger than 1 MiB", "nested deeper than 64 levels");
// nothing when they are within them.  The depth is counted on the JSON text, strings skipped,
// whether or not the text is valid JSON.
std::optional<std::string> beyond_state_file_bounds(std::string_view bytes);

// One line for stderr about a file that was ignored for that reason.
std::string ignored_state_file_warning(std::string_view file_name, std::string_view reason);

}  // namespace tallowmere
