#include "policy/policy.h"

#include <algorithm>

#include "build_settings.h"
#include "text/ascii.h"

namespace tallowmere {
namespace {

// A host names the same site with one trailing dot (the DNS root) as without it; two or more
// make a name no resolver takes, which is no host of ours.  The bridge reads hosts the same way.
std::string_view without_root_dot(std::string_view host) {
    if (host.ends_with('.')) host.remove_suffix(1);
    return host;
}

bool is_https_with_host(const url::Url& url) {
    return url.scheme() == "https" && url.host().has_value();
}

bool route_matches(std::string_view route, std::string_view path) {
    if (route.ends_with('/')) return path.starts_with(route);
    if (!path.starts_with(route)) return false;
    return path.size() == route.size() || path[route.size()] == '/';
}

}  // namespace

std::string default_start_url() {
    return "https://" + std::string(settings::service_domain) + "/login";
}

bool is_app_host(std::string_view host) {
    const std::string name = text::ascii_lowercase(without_root_dot(host));
    const std::string_view domain = settings::service_domain;
    if (name == domain) return true;
    return name.size() > domain.size() + 1 && name.ends_with(domain) &&
           name[name.size() - domain.size() - 1] == '.';
}

bool is_app_url(const url::Url& url) {
    return is_https_with_host(url) && is_app_host(*url.host());
}

bool is_auth_url(const url::Url& url) {
    if (!is_https_with_host(url)) return false;
    const std::string lowered = text::ascii_lowercase(*url.host());
    const std::string_view name = without_root_dot(lowered);
    return std::ranges::find(settings::sign_in_hosts, name) != settings::sign_in_hosts.end();
}

// The app scheme is the one the platform serves itself (the launch page and its assets); no
// host name is, so an address on one, "localhost" names included, is some web server's.
bool is_internal_url(const url::Url& url) {
    return url.scheme() == settings::asset_scheme;
}

bool is_inside_url(const url::Url& url) {
    return is_internal_url(url) || is_app_url(url) || is_auth_url(url);
}

bool is_page_made_url(const url::Url& url) {
    return url.scheme() == "about" || url.scheme() == "data" || url.scheme() == "blob";
}

// A document's owner is its origin, not its URL's scheme.  A blob: document has the origin of
// the URL inside it (blob:https://<service host>/<id> is the service's; one made on the launch
// page or anywhere else is not).  A data: document's origin is opaque: it belongs to no one,
// so never inside.  An about:blank or about:srcdoc document has its maker's origin, and at the
// top of a window its maker is the document shown before it.
bool is_inside_document(const url::Url& url, bool made_by_inside) {
    if (url.scheme() == "about") return made_by_inside;
    if (url.scheme() == "data") return false;
    if (url.scheme() == "blob") {
        const auto origin = url::parse(url.origin());
        return origin && (is_app_url(*origin) || is_auth_url(*origin));
    }
    return is_inside_url(url);
}

bool is_system_scheme(std::string_view scheme) {
    return std::ranges::find(settings::system_schemes, scheme) != settings::system_schemes.end();
}

bool is_openable_externally(const url::Url& url) {
    return url.scheme() == "http" || url.scheme() == "https" || is_system_scheme(url.scheme());
}

// The two remote patterns as the URL Pattern Standard reads them: scheme https, any user name and
// password, the host exactly the domain or ending in "." and the domain, the default port only,
// any path, query and fragment.
bool is_command_page(const url::Url& url) {
    if (url.scheme() == settings::asset_scheme) return true;
    if (url.scheme() != "https" || url.port() || !url.host()) return false;
    const std::string_view host = *url.host();
    const std::string_view domain = settings::service_domain;
    if (host == domain) return true;
    return host.size() > domain.size() && host.ends_with(domain) &&
           host[host.size() - domain.size() - 1] == '.';
}

std::optional<std::string> rememberable_url(const url::Url& url) {
    if (!is_app_url(url)) return std::nullopt;
    const std::string path = url.path();
    const bool remembered = std::ranges::any_of(
        remembered_routes, [&](std::string_view route) { return route_matches(route, path); });
    if (!remembered) return std::nullopt;
    return "https://" + *url.host() + path;
}

std::optional<url::Url> deep_link_target(const std::vector<url::Url>& links) {
    for (const url::Url& link : links) {
        if (link.scheme() != settings::deep_link_scheme) continue;
        const std::string host = link.host().value_or("");
        std::string new_host;
        std::string new_path;
        if (host.empty()) {
            new_host = settings::service_domain;
            new_path = link.path();
        } else if (host.find('.') == std::string::npos) {
            // A dot-less host is the first segment of a path on the service domain.
            new_host = settings::service_domain;
            new_path = "/" + host + link.path();
        } else {
            if (!is_app_host(host)) continue;
            new_host = text::ascii_lowercase(host);
            new_path = link.path();
        }
        std::optional<url::Url> target = url::parse("https://" + new_host);
        if (!target) continue;
        target->set_pathname(new_path.empty() ? "/" : new_path);
        target->set_query(link.query());
        target->set_fragment(link.fragment());
        if (is_app_url(*target)) return target;
    }
    return std::nullopt;
}

}  // namespace tallowmere
