/*
 * Keeps the main window's size, position and maximized state in a JSON file between runs. Saving
 * asks the platform for the geometry, serializes it and replaces the file; restoring reads the
 * file, parses it and hands the result back to the platform. Both do nothing when AppState has no
 * state path.
 */
#include "app/window_state.h"

#include <nlohmann/json.hpp>

#include "state/file_replace.h"

namespace tallowmere {
namespace {

// Larger than any screen; a bigger value can only come from a damaged file.
constexpr int max_extent = 100000;

std::optional<std::filesystem::path> window_state_path(const AppState& state) {
    if (!state.state_path) return std::nullopt;
    return state.state_path->parent_path() / window_state_file_name;
}

std::optional<int> coordinate(const nlohmann::json& entry, const char* key) {
    const auto it = entry.find(key);
    if (it == entry.end() || !it->is_number_integer()) return std::nullopt;
    // Read as long long and range-checked before narrowing, so 5000000000 is refused instead of
    // being cut down to some other int.
    const auto value = it->get<long long>();
    if (value < -max_extent || value > max_extent) return std::nullopt;
    return static_cast<int>(value);
}

}  // namespace

bool is_tracked_window(std::string_view label) {
    return label == main_label;
}

std::optional<WindowGeometry> parse_window_state(std::string_view bytes) {
    // With false, malformed text throws nothing: it gives a discarded value, which the object
    // check below turns away.
    const nlohmann::json document = nlohmann::json::parse(bytes, nullptr, false);
    if (!document.is_object()) return std::nullopt;
    const auto entry = document.find(main_label);
    if (entry == document.end() || !entry->is_object()) return std::nullopt;

    const auto width = coordinate(*entry, "width");
    const auto height = coordinate(*entry, "height");
    if (!width || !height || *width <= 0 || *height <= 0) return std::nullopt;
    WindowGeometry geometry;
    geometry.size = {*width, *height};
    geometry.x = coordinate(*entry, "x");
    geometry.y = coordinate(*entry, "y");
    // A position needs both halves: with x 40 and no valid y, x is dropped too, while the size
    // still counts.
    if (!geometry.x || !geometry.y) geometry.x = geometry.y = std::nullopt;
    const auto maximized = entry->find("maximized");
    geometry.maximized =
        maximized != entry->end() && maximized->is_boolean() && maximized->get<bool>();
    return geometry;
}

std::string serialize_window_state(const WindowGeometry& geometry) {
    nlohmann::json entry = {{"width", geometry.size.width},
                            {"height", geometry.size.height},
                            {"maximized", geometry.maximized}};
    // Without a position both keys are left out, which parse_window_state reads back as no
    // position.
    if (geometry.x && geometry.y) {
        entry["x"] = *geometry.x;
        entry["y"] = *geometry.y;
    }
    return nlohmann::json{{std::string(main_label), entry}}.dump(2);
}

void restore_window_state(App& app) {
    const auto path = window_state_path(app.state);
    if (!path) return;
    const auto bytes = read_small_file(*path);
    if (!bytes) return;
    if (const auto geometry = parse_window_state(*bytes)) {
        app.platform.apply_window_geometry(main_label, *geometry);
    }
}

void save_window_state(App& app) {
    const auto path = window_state_path(app.state);
    if (!path) return;
    // When the platform reports no geometry, the previous file stays as it was.
    if (const auto geometry = app.platform.window_geometry(main_label)) {
        replace_file(*path, serialize_window_state(*geometry));
    }
}

}  // namespace tallowmere
