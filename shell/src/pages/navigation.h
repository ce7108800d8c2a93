// Where a window's pages may lead.  The service's pages and the identity providers' sign-in pages
// stay inside the shell; pop-ups for them get windows of their own; everything else goes to the
// desktop's handlers.  The bridge already sends ordinary link clicks away; these decisions are
// the net under it for redirects, scripts, forms and pop-ups.
//
// The engine does not say which frame asked for a navigation or a new window, so whatever would
// leave the shell through a page's request (another app, a window) needs the user's click: a
// frame of another site, or a foreign page in the moment before the window leaves it, gets
// nothing on its own.
#pragma once

#include <chrono>
#include <string>
#include <string_view>

#include "app/app.h"
#include "url/url.h"

namespace tallowmere {

// How long a window leaving a foreign page waits to see the page gone before it sets out again,
// and how many times it does.
inline constexpr std::chrono::milliseconds leave_retry_delay{1000};
inline constexpr int leave_retries = 5;

// True when the web view may go to the URL, in the top frame or in a sub-frame.  Runs inside the
// engine's callback.  user_gesture: the request came from the user's click or key.  While the
// window shows a foreign document, only pages that belong inside may load.
bool allow_navigation(App& app, std::string_view label, const url::Url& target, bool user_gesture);

// A top-frame load of the URL begins: one to the service or to a sign-in page is watched.
void watch_top_navigation(App& app, std::string_view label, const url::Url& target);

// A page asked for a new window.  The engine's own request is always refused; this opens a
// window of the shell's own, later on the main loop, or hands the URL to the desktop.
void open_new_window(App& app, const url::Url& target, bool user_gesture);

// A top-level document committed in the window.  One that does not belong inside is taken off
// the window from the native side, back to the last page that does, else to fallback_url; when
// the window came to it from a page that belongs inside, its address goes to the desktop's
// browser.
void settle_top_document(App& app, std::string_view label, const url::Url& page);

// The window shows a top-level document that belongs inside; one that does not.  A window that
// has shown no document yet is neither.
bool shows_inside_document(const AppState& state, std::string_view label);
bool shows_foreign_document(const AppState& state, std::string_view label);

// The site strip's Back: the window goes to the newest page of the service in its back list,
// from outside the page's reach, else to fallback_url.
void go_back_to_service(App& app, std::string_view label);

// Where a window with nothing to go back to goes: the remembered location when it is the
// service's, else the default start URL.
std::string fallback_url(const AppState& state);

// Whether a response the engine cannot show may become a download: while the window shows a
// page that belongs inside, the top frame's own navigation, or a frame's file from the service's
// or a sign-in host's own server.
bool allow_download_response(App& app, std::string_view label, std::string_view url,
                             bool main_frame);
// Whether a download that started from the window may go on: the window shows a page that
// belongs inside, and the download is a response let through above or a document of a page
// that belongs inside (a link's download attribute works only for its own page's origin, so a
// frame of another site downloads only its own site's files, which it never gets this way).
bool allow_started_download(App& app, std::string_view label, std::string_view url);

}  // namespace tallowmere
