#include "state/data_paths.h"

#include <string_view>

#include "state/desktop_state_file.h"
#include "state/device_access_file.h"
#include "state/window_state_file.h"

namespace tallowmere {
namespace {

std::optional<std::filesystem::path> in_data_dir(const AppState& state, std::string_view name) {
    if (!state.data_dir) return std::nullopt;
    return *state.data_dir / name;
}

}  // namespace

std::optional<std::filesystem::path> desktop_state_path(const AppState& state) {
    return in_data_dir(state, state_file_name);
}

std::optional<std::filesystem::path> window_state_path(const AppState& state) {
    return in_data_dir(state, window_state_file_name);
}

std::optional<std::filesystem::path> device_access_path(const AppState& state) {
    return in_data_dir(state, device_access_file_name);
}

}  // namespace tallowmere
