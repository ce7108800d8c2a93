// The state file: the record read once at start-up, and written whole on every change.
#include "state/file_replace.h"
#include "state/persisted.h"

namespace tallowmere {

Persisted load_persisted(const std::filesystem::path& file) {
    const std::optional<std::string> bytes = read_small_file(file);
    if (!bytes) return {};
    return parse_persisted(*bytes).value_or(Persisted{});
}

bool save_persisted(const std::filesystem::path& file, const Persisted& record) {
    return replace_file(file, serialize_persisted(record));
}

}  // namespace tallowmere
