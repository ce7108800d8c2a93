#include "commands/permissions.h"

#include <algorithm>

#include "build_settings.h"
#include "policy/policy.h"
#include "url/url.h"

namespace tallowmere {
namespace {

// The two remote patterns, "https://<service domain>/*" and "https://*.<service domain>/*", as
// the URL Pattern Standard reads them: scheme https, any user name and password, the host
// exactly the domain or ending in "." and the domain, the default port only, any path, query
// and fragment.
bool matches_remote_patterns(const url::Url& page) {
    if (page.scheme() != "https" || page.port() || !page.host()) return false;
    const std::string_view host = *page.host();
    const std::string_view domain = settings::service_domain;
    if (host == domain) return true;
    return host.size() > domain.size() && host.ends_with(domain) &&
           host[host.size() - domain.size() - 1] == '.';
}

}  // namespace

bool is_local_page(std::string_view sender_url) {
    const auto page = url::parse(sender_url);
    return page && page->scheme() == settings::asset_scheme;
}

bool page_may_call(std::string_view command, std::string_view sender_url) {
    if (std::find(page_commands.begin(), page_commands.end(), command) == page_commands.end()) {
        return false;
    }
    const auto page = url::parse(sender_url);
    if (!page) return false;
    if (page->scheme() == settings::asset_scheme || matches_remote_patterns(*page)) return true;
    // A sign-in page covers the whole window, so a drag it starts is the only way to move the
    // window while it shows; moving the window is all a drag can do.
    return command == start_window_drag_command && is_auth_url(*page);
}

}  // namespace tallowmere
