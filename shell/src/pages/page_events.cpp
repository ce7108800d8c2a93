#include "pages/page_events.h"

#include <chrono>

#include "desktop/open_external.h"
#include "pages/load_watchdog.h"
#include "pages/navigation.h"
#include "pages/page_crash.h"
#include "policy/policy.h"
#include "url/url.h"
#include "windows/assets.h"
#include "windows/main_window.h"
#include "windows/memory_release.h"
#include "windows/page_sync.h"
#include "windows/site_strip.h"

namespace tallowmere {

// A URL the parser refuses belongs to no class, and goes nowhere.
bool decide_navigation(App& app, std::string_view label, std::string_view url, bool user_gesture) {
    const auto parsed = url::parse(url);
    if (!parsed || !allow_navigation(app, label, *parsed, user_gesture)) return false;
    window_record(app.state, label).navigation_let_through = url;
    return true;
}

void handle_new_window_request(App& app, std::string_view /*label*/, std::string_view url,
                               bool user_gesture) {
    if (const auto parsed = url::parse(url)) open_new_window(app, *parsed, user_gesture);
}

void handle_load_begun(App& app, std::string_view label, std::string_view url) {
    if (const auto parsed = url::parse(url)) watch_top_navigation(app, label, *parsed);
}

void handle_page_load_begun(App& app, std::string_view label) {
    const WindowRecord* record = find_window_record(app.state, label);
    if (record != nullptr) handle_load_begun(app, label, record->navigation_let_through);
}

// The watchdog's record comes first, so that a foreign page that started still settles the
// navigation that led to it.  A document whose address the parser refuses belongs nowhere.
void handle_load_started(App& app, std::string_view label, std::string_view url) {
    mark_started(app, label);
    const auto parsed = url::parse(url);
    const url::Url page = parsed ? *parsed : url::Url{};
    settle_top_document(app, label, page);
    show_where_the_window_is(app, label, page);
}

void handle_credentials_asked(App& app, std::string_view label) {
    // Were the watchdog to go on, it would send the window to the offline page under the
    // question, and the answer would be lost.
    mark_asked(app, label);
}

void handle_credentials_cancelled(App& app, std::string_view label) {
    const auto target = take_asked_target(app, label);
    if (target && app.platform.has_window(label)) {
        app.platform.navigate(label, offline_page_for(*target));
    }
}

bool decide_download_response(App& app, std::string_view label, std::string_view url,
                              bool main_frame) {
    return allow_download_response(app, label, url, main_frame);
}

bool decide_started_download(App& app, std::string_view label, std::string_view url) {
    return allow_started_download(app, label, url);
}

// No failure leaves the window as it was without a word, nor blank:
//  - while a watched navigation waits and the page on screen can reach the offline page by
//    itself, that page stays: it carries the bridge and the service's origin, and the watchdog's
//    probe tests the connection through the engine's own network stack.  The engine's error page
//    has neither;
//  - a foreign site goes to the desktop's browser, as it would have had it loaded, and the
//    browser tells what became of it;
//  - the shell's own page gets the engine's error page: the offline page would fail alike;
//  - anything else (a sign-in step, a pop-up's first page, a page the watchdog does not watch)
//    gets the offline launch page, which returns to a page of the service once it answers.
bool handle_load_failed(App& app, std::string_view label, std::string_view url,
                        LoadFailure failure) {
    if (failure == LoadFailure::cancelled) {
        mark_stopped(app, label, url);
        return false;
    }
    if (is_watching(app.state, label) && shown_page_can_go_offline(app.state, label)) return false;
    const auto failed = url::parse(url);
    if (failed && is_internal_url(*failed)) return true;
    const bool service_host = failed && failed->host() && is_app_host(*failed->host());
    if (failed && !service_host && !is_auth_url(*failed) && is_openable_externally(*failed)) {
        open_external(app, failed->href());
        return false;
    }
    // The window is on its way to the offline page: nothing is left for the watchdog to do.  The
    // load begins once the engine is done with the failed one.
    mark_started(app, label);
    app.platform.after(std::chrono::milliseconds{0},
                       [&app, label = std::string(label), to = offline_page_for(url)] {
                           app.platform.navigate(label, to);
                       });
    return false;
}

void handle_load_finished(App& app, std::string_view label, std::string_view url) {
    sync_page(app, label);
    if (label != main_label) return;
    if (const auto parsed = url::parse(url)) {
        const auto remembered = rememberable_url(*parsed);
        if (remembered && !is_broken_page(app.state, *remembered)) {
            set_last_url(app.state, *remembered);
        }
    }
    release_memory_soon(app);
}

void handle_title_changed(App& app, std::string_view label, std::string_view title) {
    app.platform.set_window_title(label, title_for_page(app, label, title));
}

}  // namespace tallowmere
