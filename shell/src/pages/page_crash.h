// A window whose web process ended abnormally (a crash, or killed for its memory) shows its page
// again by itself instead of a blank view.
#pragma once

#include <chrono>
#include <string_view>

#include "app/app.h"

namespace tallowmere {

// A second end within this time of the one before shows the offline launch page rather than
// reloading a page that keeps taking its process down.
inline constexpr std::chrono::seconds page_crash_repeat_limit{10};

// The web process of the window ended abnormally while it showed the URL.
void handle_page_crashed(App& app, std::string_view label, std::string_view url);

}  // namespace tallowmere
