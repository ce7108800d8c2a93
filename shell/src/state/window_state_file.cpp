#include "state/window_state_file.h"

#include <nlohmann/json.hpp>

#include "state/file_replace.h"
#include "state/state_file_limits.h"

namespace tallowmere {
namespace {

// The file keeps one entry, under the main window's label.
constexpr const char* main_entry = "main";

// Larger than any screen; a bigger value can only come from a damaged file.
constexpr int max_extent = 100000;

std::optional<int> coordinate(const nlohmann::json& entry, const char* key) {
    const auto it = entry.find(key);
    if (it == entry.end() || !it->is_number_integer()) return std::nullopt;
    const auto value = it->get<long long>();
    if (value < -max_extent || value > max_extent) return std::nullopt;
    return static_cast<int>(value);
}

}  // namespace

std::optional<WindowGeometry> parse_window_state(std::string_view bytes) {
    if (beyond_state_file_bounds(bytes)) return std::nullopt;
    const nlohmann::json document = nlohmann::json::parse(bytes, nullptr, false);
    if (!document.is_object()) return std::nullopt;
    const auto entry = document.find(main_entry);
    if (entry == document.end() || !entry->is_object()) return std::nullopt;

    const auto width = coordinate(*entry, "width");
    const auto height = coordinate(*entry, "height");
    if (!width || !height || *width <= 0 || *height <= 0) return std::nullopt;
    WindowGeometry geometry;
    geometry.size = {*width, *height};
    const auto x = coordinate(*entry, "x");
    const auto y = coordinate(*entry, "y");
    if (x && y) geometry.position = Point{*x, *y};
    const auto maximized = entry->find("maximized");
    geometry.maximized =
        maximized != entry->end() && maximized->is_boolean() && maximized->get<bool>();
    return geometry;
}

std::string serialize_window_state(const WindowGeometry& geometry) {
    nlohmann::json entry = {{"width", geometry.size.width},
                            {"height", geometry.size.height},
                            {"maximized", geometry.maximized}};
    if (geometry.position) {
        entry["x"] = geometry.position->x;
        entry["y"] = geometry.position->y;
    }
    return nlohmann::json{{main_entry, entry}}.dump(2);
}

std::optional<WindowGeometry> load_window_state(const std::filesystem::path& file,
                                                std::string* warning) {
    const auto bytes = read_small_file(file, state_file_max_bytes);
    if (!bytes) return std::nullopt;
    if (const auto reason = beyond_state_file_bounds(*bytes)) {
        if (warning != nullptr)
            *warning = ignored_state_file_warning(file.filename().string(), *reason);
        return std::nullopt;
    }
    return parse_window_state(*bytes);
}

bool save_window_state(const std::filesystem::path& file, const WindowGeometry& geometry) {
    return replace_file(file, serialize_window_state(geometry));
}

}  // namespace tallowmere
