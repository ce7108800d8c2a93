// The application: the platform it runs on and its one state record.  Every handler takes it.
#pragma once

#include "app/platform.h"
#include "state/app_state.h"

namespace tallowmere {

struct App {
    Platform& platform;
    AppState state;
};

inline constexpr std::string_view main_label = "main";

}  // namespace tallowmere
