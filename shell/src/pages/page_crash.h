// A window whose web process ended abnormally (a crash, or killed for its memory) shows its page
// again by itself instead of a blank view.
#pragma once

#include <chrono>
#include <string_view>

#include "app/app.h"

namespace tallowmere {

// A second end within this time of the one before shows the launch page, saying the page stopped
// working, rather than reloading a page that keeps taking its process down.
inline constexpr std::chrono::seconds page_crash_repeat_limit{10};

// How long the launch page waits before it goes back to a page that stopped working: the first
// time in a run of ends, then twice as long each time, up to the longest.  An end within
// page_crash_repeat_limit of the launch page's going back continues the run.
inline constexpr std::chrono::seconds stopped_page_first_wait{10};
inline constexpr std::chrono::seconds stopped_page_longest_wait{600};

// The wait after the count-th time in a run (from 1).
std::chrono::seconds stopped_page_wait(int count);

// The web process of the window ended abnormally while it showed the URL.
void handle_page_crashed(App& app, std::string_view label, std::string_view url);

// A page that ended twice in a row in this run is not remembered as the place to start from.
bool is_broken_page(const AppState& state, std::string_view remembered_url);

}  // namespace tallowmere
