// Where the user is when a window shows a page that is not the service's (a sign-in provider's,
// or a foreign page in the moment before the window leaves it): the host with its lock state,
// and a way back, in a strip the shell draws over the page's reach; the window's title names
// the host too, as the page's own title could claim to be anything.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "app/app.h"
#include "url/url.h"

namespace tallowmere {

inline constexpr std::string_view secure_lock_name = "Secure connection";
inline constexpr std::string_view insecure_lock_name = "Not secure";
inline constexpr std::string_view site_strip_back_name = "Back";

// The host a window names over a top-level document; nothing for the service's and the
// shell's own pages.  A document a page made itself (about:) has its maker's standing, so
// maker_host is what the window named over the document before it.
std::optional<std::string> outside_host(const url::Url& page,
                                        const std::optional<std::string>& maker_host);

// What the strip says over a page of that host.  secure: the page came over https with a
// certificate the engine trusts.
SiteStrip site_strip(std::string_view host, bool secure);

// A top-level document committed in the window: the strip shows or goes, and while it shows
// the title names the host.
void show_where_the_window_is(App& app, std::string_view label, const url::Url& page);

// The window's title for its page's title: the host while the strip shows.
std::string title_for_page(App& app, std::string_view label, std::string_view page_title);

}  // namespace tallowmere
