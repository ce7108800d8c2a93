#include "pages/page_events.h"

#include "pages/load_watchdog.h"
#include "pages/navigation.h"
#include "policy/policy.h"
#include "url/url.h"
#include "windows/main_window.h"
#include "windows/page_sync.h"
#include "windows/window_title.h"

namespace tallowmere {

// A URL the parser refuses belongs to no class, and goes nowhere.
bool decide_navigation(App& app, std::string_view label, std::string_view url, bool user_gesture) {
    const auto parsed = url::parse(url);
    return parsed && allow_navigation(app, label, *parsed, user_gesture);
}

void handle_new_window_request(App& app, std::string_view, std::string_view url,
                               bool user_gesture) {
    if (const auto parsed = url::parse(url)) open_new_window(app, *parsed, user_gesture);
}

void handle_load_begun(App& app, std::string_view label, std::string_view url) {
    if (const auto parsed = url::parse(url)) watch_top_navigation(app, label, *parsed);
}

// The watchdog's record comes first, so that a foreign page that started still settles the
// navigation that led to it.  A document whose address the parser refuses belongs nowhere.
void handle_load_started(App& app, std::string_view label, std::string_view url) {
    mark_started(app, label);
    const auto parsed = url::parse(url);
    settle_top_document(app, label, parsed ? *parsed : url::Url{});
}

bool decide_download_response(App& app, std::string_view label, std::string_view url,
                              bool main_frame) {
    return allow_download_response(app, label, url, main_frame);
}

bool decide_started_download(App& app, std::string_view label, std::string_view url) {
    return allow_started_download(app, label, url);
}

// While a watched navigation waits, the page on screen stays: it is the page that carries the
// bridge and the service's origin, from which the watchdog's probe can still reach the offline
// page.  The engine's error page has neither.
bool handle_load_failed(App& app, std::string_view label, std::string_view) {
    return !is_watching(app.state, label);
}

void handle_load_finished(App& app, std::string_view label, std::string_view url) {
    sync_page(app, label);
    if (label != main_label) return;
    if (const auto parsed = url::parse(url)) {
        if (const auto remembered = rememberable_url(*parsed)) set_last_url(app.state, *remembered);
    }
    reveal_main_once(app);
}

void handle_title_changed(App& app, std::string_view label, std::string_view title) {
    app.platform.set_window_title(label, window_title(title));
}

}  // namespace tallowmere
