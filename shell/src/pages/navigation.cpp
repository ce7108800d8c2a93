#include "pages/navigation.h"

#include <chrono>
#include <nlohmann/json.hpp>

#include "build_settings.h"
#include "desktop/open_external.h"
#include "pages/load_watchdog.h"
#include "policy/policy.h"
#include "windows/builders.h"

namespace tallowmere {
namespace {

bool is_http(const url::Url& url) {
    return url.scheme() == "http" || url.scheme() == "https";
}

bool belongs_inside(const url::Url& url) {
    return is_internal_url(url) || is_app_url(url) || is_auth_url(url);
}

}  // namespace

bool allow_navigation(App& app, std::string_view label, const url::Url& target) {
    if (is_internal_url(target)) return true;
    if (is_app_url(target) || is_auth_url(target)) {
        arm(app, label, target);
        return true;
    }
    // A foreign site is let through here and sent away once it starts loading: a redirect can
    // only be seen then, and the rule is the same for every road to it.
    if (is_http(target)) return true;
    if (is_system_scheme(target.scheme())) {
        open_external(app, target.href());
        return false;
    }
    return false;
}

void open_new_window(App& app, const url::Url& target) {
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

void send_foreign_page_away(App& app, std::string_view label, const url::Url& page) {
    if (belongs_inside(page)) return;
    if (is_openable_externally(page)) open_external(app, page.href());
    app.platform.evaluate_script(
        label, step_back_script(last_url(app.state).value_or(default_start_url())));
}

std::string step_back_script(std::string_view fallback) {
    const std::string quoted = nlohmann::json(std::string(fallback))
                                   .dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    return "history.length > 1 ? history.back() : location.replace(" + quoted + ")";
}

}  // namespace tallowmere
