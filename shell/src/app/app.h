// The application: the platform it runs on, what it knew when it started, and its one state
// record.  Every handler takes it.
#pragma once

#include "app/platform.h"
#include "app/start_facts.h"
#include "state/app_state.h"

namespace tallowmere {

struct App {
    Platform& platform;
    StartFacts facts;
    AppState state{};
};

inline constexpr std::string_view main_label = "main";

}  // namespace tallowmere
