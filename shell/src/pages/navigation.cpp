#include "pages/navigation.h"

#include <chrono>
#include <utility>

#include "build_settings.h"
#include "desktop/open_external.h"
#include "pages/device_access.h"
#include "pages/load_watchdog.h"
#include "policy/policy.h"
#include "windows/builders.h"

namespace tallowmere {
namespace {

bool is_http(const url::Url& url) {
    return url.scheme() == "http" || url.scheme() == "https";
}

}  // namespace

bool allow_navigation(App& app, std::string_view label, const url::Url& target, bool user_gesture) {
    // A window whose top document is foreign is on its way back: its page, or a frame of it,
    // may not go on anywhere else, which would also cancel the way back.
    if (shows_foreign_document(app.state, label)) return is_inside_url(target);
    // Frames make their own documents; at the top of a window, what one is worth is decided by
    // its origin once it commits.
    if (is_inside_url(target) || is_page_made_url(target)) return true;
    // A foreign site is let through here and sent away once it commits: a redirect can only be
    // seen then, and the rule is the same for every road to it.  In a frame it stays.
    if (is_http(target)) return true;
    if (is_system_scheme(target.scheme()) && user_gesture) open_external(app, target.href());
    return false;
}

void watch_top_navigation(App& app, std::string_view label, const url::Url& target) {
    if (is_app_url(target) || is_auth_url(target)) arm(app, label, target);
}

void open_new_window(App& app, const url::Url& target, bool user_gesture) {
    if (!user_gesture) return;
    if (is_app_url(target) || is_auth_url(target)) {
        const std::string label = "page-" + std::to_string(++app.state.secondary_windows.counter);
        // Built on the main loop once the engine's callback has returned: a web view is not
        // created from inside another one's signal.
        app.platform.after(std::chrono::milliseconds{0}, [&app, label, url = target.href()] {
            build_secondary_window(app, label, url, settings::product_name);
        });
        return;
    }
    if (is_openable_externally(target)) open_external(app, target.href());
}

bool shows_inside_document(const AppState& state, std::string_view label) {
    const WindowRecord* record = find_window_record(state, label);
    return record != nullptr && record->documents > 0 && record->inside;
}

bool shows_foreign_document(const AppState& state, std::string_view label) {
    const WindowRecord* record = find_window_record(state, label);
    return record != nullptr && record->documents > 0 && !record->inside;
}

namespace {

bool belongs_inside(std::string_view url) {
    const auto entry = url::parse(url);
    return entry && is_inside_url(*entry);
}

// The way back can be cut short: a navigation the foreign page starts cancels it, even one the
// shell then refuses.  While the same foreign document is still shown, the window sets out
// again, a few times.
void leave_foreign_document(App& app, const std::string& label, std::uint64_t document,
                            int tries_left) {
    app.platform.leave_page(label, belongs_inside, fallback_url(app.state));
    if (tries_left == 0) return;
    app.platform.after(leave_retry_delay, [&app, label, document, tries_left] {
        const WindowRecord* record = find_window_record(app.state, label);
        if (record == nullptr || record->inside || record->documents != document ||
            !app.platform.has_window(label))
            return;
        leave_foreign_document(app, label, document, tries_left - 1);
    });
}

}  // namespace

void settle_top_document(App& app, std::string_view label, const url::Url& page) {
    const bool came_from_inside = shows_inside_document(app.state, label);
    WindowRecord& record = window_record(app.state, label);
    record.committed = page.href();
    record.inside = is_inside_document(page, came_from_inside);
    ++record.documents;
    // A question the previous page raised is never answered for this one.
    drop_device_requests(app, label);
    if (record.inside) return;
    // Only a page the window was sent to from the shell's, the service's or a sign-in page goes
    // to the browser: one a foreign page went on to is that page's doing.
    if (came_from_inside && is_openable_externally(page)) open_external(app, page.href());
    leave_foreign_document(app, std::string(label), record.documents, leave_retries);
}

void go_back_to_service(App& app, std::string_view label) {
    const auto is_service_page = [](std::string_view url) {
        const auto entry = url::parse(url);
        return entry && is_app_url(*entry);
    };
    app.platform.leave_page(label, is_service_page, fallback_url(app.state));
}

std::string fallback_url(const AppState& state) {
    // The state file is anyone's to write: what it remembers is used only when it is the
    // service's.
    if (const auto remembered = last_url(state)) {
        if (const auto parsed = url::parse(*remembered); parsed && is_app_url(*parsed))
            return parsed->href();
    }
    return default_start_url();
}

bool allow_download_response(App& app, std::string_view label, std::string_view url,
                             bool main_frame) {
    if (!shows_inside_document(app.state, label)) return false;
    // A frame's file comes from the service's or a sign-in host's own server, or not at all: a
    // frame of another site is no page of the window's.
    if (!main_frame) {
        const auto parsed = url::parse(url);
        if (!parsed || !is_inside_url(*parsed)) return false;
    }
    window_record(app.state, label).download_let_through = url;
    return true;
}

bool allow_started_download(App& app, std::string_view label, std::string_view url) {
    if (!shows_inside_document(app.state, label)) return false;
    WindowRecord& record = window_record(app.state, label);
    if (std::exchange(record.download_let_through, {}) == url) return true;
    const auto parsed = url::parse(url);
    return parsed && parsed->scheme() != "about" && is_inside_document(*parsed, false);
}

}  // namespace tallowmere
