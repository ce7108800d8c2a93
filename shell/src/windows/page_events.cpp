#include "windows/page_events.h"

#include "policy/policy.h"
#include "url/url.h"
#include "windows/main_window.h"
#include "windows/page_sync.h"
#include "windows/window_title.h"

namespace tallowmere {

// Every navigation is let through until the navigation policy decides otherwise.
bool decide_navigation(App&, std::string_view, std::string_view) {
    return true;
}

// New windows are refused until pop-ups get their own windows.
void handle_new_window_request(App&, std::string_view, std::string_view) {}

// Nothing keeps watch over loads yet, so their start and their failure change nothing.
void handle_load_started(App&, std::string_view, std::string_view) {}

void handle_load_failed(App&, std::string_view, std::string_view) {}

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
