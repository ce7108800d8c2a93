// The record the shell remembers between runs (last location, zoom), and its file
// "desktop-state.json".
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace tallowmere {

struct Persisted {
    std::optional<std::string> last_url;  // JSON key "lastUrl"
    std::optional<double> zoom;           // JSON key "zoom"
};

inline constexpr std::string_view state_file_name = "desktop-state.json";

// The strict reader: nothing when the bytes are not a valid record (bad JSON, a known key twice,
// a wrong type for a known key, trailing text) or are beyond the state files' bounds.
std::optional<Persisted> parse_persisted(std::string_view bytes);

// The file's exact four-line layout.
std::string serialize_persisted(const Persisted& record);

// Reads the file; the empty record when it cannot be read or is not valid.  A file beyond the
// state files' bounds reads as empty too, and `warning`, when given, gets the line that says so.
Persisted load_persisted(const std::filesystem::path& file, std::string* warning = nullptr);

// Writes the record so that the file always holds one complete record, even if the process dies
// mid-write.  Returns false when it could not be written (callers in the product ignore that).
bool save_persisted(const std::filesystem::path& file, const Persisted& record);

}  // namespace tallowmere
