// The URL classes every decision about where a URL goes rests on.  All take URLs already
// parsed by the URL parser, so schemes and domain hosts are lower case and IDNA-processed.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "url/url.h"

namespace tallowmere {

// Path prefixes of the service whose pages are worth reopening at the next start, in the
// order they are tried.  Only "/g/" (the workspaces) is a prefix of everything below it.
// clang-format off
inline constexpr std::array<std::string_view, 38> remembered_routes = {
    "/g/",                 "/dashboard",          "/home",               "/schedules",
    "/schedule-generator", "/schedule-studio",    "/availability",       "/credentials",
    "/history",            "/rules",              "/unassigned",         "/validate",
    "/confirmations",      "/lines",              "/notifications",      "/reports",
    "/send-email",         "/site-emails",        "/solver",             "/sync-calendars",
    "/system",             "/tasks",              "/team-tasks",         "/chat",
    "/fellows",            "/profile",            "/radiologists",       "/sites",
    "/changelog",          "/connect-claude",     "/my-analytics",       "/my-availability",
    "/my-profile",         "/my-schedule",        "/site-billing",       "/site-profile",
    "/site-schedule",      "/admin"};
// clang-format on

// "https://" + service domain + "/login".
std::string default_start_url();

bool is_app_host(std::string_view host);
bool is_app_url(const url::Url& url);
bool is_auth_url(const url::Url& url);
// The shell's own pages: its app scheme, the one scheme the platform serves.
bool is_internal_url(const url::Url& url);
// The shell's own pages, the service's and the sign-in pages: what a window may keep.
bool is_inside_url(const url::Url& url);
// A document a page makes itself rather than fetches (about:blank, about:srcdoc, data:, blob:).
bool is_page_made_url(const url::Url& url);
// Whether a window may keep the top-level document at the URL, by the document's origin.
// made_by_inside: the document the window showed before it belongs inside.
bool is_inside_document(const url::Url& url, bool made_by_inside);
// One of the build's system schemes (settings::system_schemes), the bridge's list too.
bool is_system_scheme(std::string_view scheme);
bool is_openable_externally(const url::Url& url);
// The pages that may call the shell's commands: the service's pages over https on the default
// port ("https://<service domain>/*" and "https://*.<service domain>/*"), and the shell's own
// pages on the app-asset scheme.
bool is_command_page(const url::Url& url);
// "https://" + host + path when the URL is an app URL on a remembered route.
std::optional<std::string> rememberable_url(const url::Url& url);
// The first app URL that one of the deep links stands for.
std::optional<url::Url> deep_link_target(const std::vector<url::Url>& links);

}  // namespace tallowmere
