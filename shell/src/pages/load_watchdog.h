// The page-load watchdog: a navigation to the service or to a sign-in page that has had no
// answer after a while makes the page on screen test the connection itself, through the engine's
// own network stack; when that test fails the page asks for the offline launch page.  A page on
// screen that may not ask for it (a sign-in page, or none yet) gets the offline page at once.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

#include "app/app.h"
#include "url/url.h"

namespace tallowmere {

inline constexpr std::chrono::milliseconds load_watch_limit{3500};

// A watched navigation of the window begins; it replaces any earlier one of the same window.
void arm(App& app, std::string_view label, const url::Url& target);
// A page has started loading in the window: its watched navigation, if any, is settled.
void mark_started(App& app, std::string_view label);
// A load of the window was stopped on purpose: when it was the watched navigation's, that
// navigation is settled, as nothing is left to wait for.
void mark_stopped(App& app, std::string_view label, std::string_view url);
// The engine asks the user for credentials the window's watched navigation needs: the network
// has answered, so the navigation is settled, and it is remembered as waiting on the answer.
void mark_asked(App& app, std::string_view label);
// The target of the window's navigation that waits on the user's credentials, once.
std::optional<std::string> take_asked_target(App& app, std::string_view label);
// The window's latest watched navigation has not yet started loading.
bool is_watching(const AppState& state, std::string_view label);

// The page the window shows (its latest committed document) may test the connection and ask for
// the offline page itself: one of the pages that may call the shell's commands.
bool shown_page_can_go_offline(const AppState& state, std::string_view label);

// Asks the page's bridge to test whether the target's origin answers.
std::string probe_script(std::string_view target);

}  // namespace tallowmere
