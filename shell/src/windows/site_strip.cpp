#include "windows/site_strip.h"

#include "policy/policy.h"
#include "windows/window_title.h"

namespace tallowmere {

std::optional<std::string> outside_host(const url::Url& page,
                                        const std::optional<std::string>& maker_host) {
    if (page.scheme() == "about") return maker_host;
    // A blob: document is its origin's, which its URL carries inside.
    if (page.scheme() == "blob") {
        if (const auto origin = url::parse(page.origin())) return outside_host(*origin, {});
    }
    if (is_app_url(page) || is_internal_url(page)) return std::nullopt;
    // A document with no host (data:, file:) says at least what kind of address it came from.
    if (!page.host() || page.host()->empty()) return page.protocol();
    // The engine's http pages are nobody's the user can check: the scheme says so.
    if (page.scheme() != "https") return page.protocol() + "//" + page.host_and_port();
    return page.host_and_port();
}

SiteStrip site_strip(std::string_view host, bool secure) {
    return {
        .host = std::string(host),
        .secure = secure,
        .lock_name = std::string(secure ? secure_lock_name : insecure_lock_name),
        .back_name = std::string(site_strip_back_name),
    };
}

void show_where_the_window_is(App& app, std::string_view label, const url::Url& page) {
    WindowRecord& record = window_record(app.state, label);
    // The new document has no title yet; the one before may have been the page left.
    record.page_title.clear();
    // A document a page made itself is its maker's: the strip, lock included, stays as it was.
    if (page.scheme() == "about") return;
    auto host = outside_host(page, record.outside_host);
    if (host == record.outside_host && !host) return;
    record.outside_host = std::move(host);
    if (!record.outside_host) {
        app.platform.show_site_strip(label, std::nullopt);
        app.platform.set_window_title(label, window_title(record.page_title));
        return;
    }
    // A blob: document came with the page of its origin.
    const bool over_https = page.scheme() == "https" ||
                            (page.scheme() == "blob" && page.origin().starts_with("https://"));
    const bool secure = over_https && app.platform.has_trusted_certificate(label);
    app.platform.show_site_strip(label, site_strip(*record.outside_host, secure));
    app.platform.set_window_title(label, *record.outside_host);
}

std::string title_for_page(App& app, std::string_view label, std::string_view page_title) {
    WindowRecord& record = window_record(app.state, label);
    record.page_title = page_title;
    return record.outside_host ? *record.outside_host : window_title(page_title);
}

}  // namespace tallowmere
