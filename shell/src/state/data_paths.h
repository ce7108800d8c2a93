// The files the shell keeps in its data folder, each named from the one folder AppState holds;
// nothing when there is no folder, and the shell then keeps nothing.
#pragma once

#include <filesystem>
#include <optional>

#include "state/app_state.h"

namespace tallowmere {

std::optional<std::filesystem::path> desktop_state_path(const AppState& state);  // location, zoom
std::optional<std::filesystem::path> window_state_path(const AppState& state);   // main geometry
std::optional<std::filesystem::path> device_access_path(const AppState& state);  // device answers

}  // namespace tallowmere
