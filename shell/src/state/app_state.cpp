// The four operations on the remembered location and zoom.
#include "state/app_state.h"

#include "state/data_paths.h"

namespace tallowmere {
namespace {

constexpr double min_zoom = 0.5;
constexpr double max_zoom = 2.0;
constexpr double default_zoom = 1.0;

// A failed write is not reported anywhere: the in-memory record stays the truth for the run.
void save(const AppState& state) {
    if (const auto file = desktop_state_path(state)) save_persisted(*file, state.persisted);
}

}  // namespace

std::optional<std::string> last_url(const AppState& state) {
    return state.persisted.last_url;
}

void set_last_url(AppState& state, const std::string& url) {
    // Routine navigation reports the same location again and again; only a change is written.
    if (state.persisted.last_url == url) return;
    state.persisted.last_url = url;
    save(state);
}

double zoom(const AppState& state) {
    const std::optional<double>& stored = state.persisted.zoom;
    // The file may hold any number; one outside the menu's range is kept but not used.
    if (stored && *stored >= min_zoom && *stored <= max_zoom) return *stored;
    return default_zoom;
}

void set_zoom(AppState& state, double factor) {
    state.persisted.zoom = factor;
    save(state);
}

WindowRecord& window_record(AppState& state, std::string_view label) {
    const auto found = state.windows.find(label);
    if (found != state.windows.end()) return found->second;
    return state.windows.emplace(std::string(label), WindowRecord{}).first->second;
}

const WindowRecord* find_window_record(const AppState& state, std::string_view label) {
    const auto found = state.windows.find(label);
    return found != state.windows.end() ? &found->second : nullptr;
}

}  // namespace tallowmere
