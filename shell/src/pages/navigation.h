// Where a window's pages may lead.  The service's pages and the identity providers' sign-in pages
// stay inside the shell; pop-ups for them get windows of their own; everything else goes to the
// desktop's handlers.  The bridge already sends ordinary link clicks away; these decisions are
// the net under it for redirects, scripts, forms and pop-ups.
#pragma once

#include <string>
#include <string_view>

#include "app/app.h"
#include "url/url.h"

namespace tallowmere {

// True when the web view may go to the URL, in the top frame or in a sub-frame.  Runs inside the
// engine's callback.
bool allow_navigation(App& app, std::string_view label, const url::Url& target);

// A page asked for a new window.  The engine's own request is always refused; this opens a
// window of the shell's own, later on the main loop, or hands the URL to the desktop.
void open_new_window(App& app, const url::Url& target);

// A page started loading in the window.  One that is not the shell's, the service's or a
// sign-in page goes to the desktop's browser, and the window steps back from it.
void send_foreign_page_away(App& app, std::string_view label, const url::Url& page);

// Steps back in the page's history, or replaces the page with the URL when it has none.
std::string step_back_script(std::string_view fallback);

}  // namespace tallowmere
