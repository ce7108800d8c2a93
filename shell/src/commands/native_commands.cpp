#include "commands/native_commands.h"

#include <utility>

#include "desktop/launcher_badge.h"
#include "desktop/notification_posting.h"
#include "desktop/open_external.h"
#include "policy/policy.h"
#include "text/utf8.h"
#include "url/url.h"
#include "windows/assets.h"

namespace tallowmere {
namespace {

// The first `limit` Unicode scalar values of the text (not bytes, not UTF-16 units).
std::string_view first_characters(std::string_view text, std::size_t limit) {
    std::size_t end = 0;
    for (std::size_t count = 0; count < limit && end < text.size(); ++count) {
        end = text::next_code_point(text, end).boundary;
    }
    return text.substr(0, end);
}

}  // namespace

void desktop_print(App& app, std::string_view label,
                   std::function<void(std::optional<std::string> error)> done) {
    if (!app.platform.has_window(label)) return done("The window to print has closed.");
    app.platform.print_page(label, std::move(done));
}

void desktop_notify(App& app, std::string_view title, std::string_view body) {
    post_notification(app, first_characters(title, notification_title_limit),
                      first_characters(body, notification_body_limit));
}

void desktop_offline(App& app, std::string_view label, std::string_view address) {
    app.platform.navigate(label, offline_page_for(address));
}

void desktop_remember(App& app, std::string_view label, std::string_view address) {
    if (label != main_label) return;
    const auto parsed = url::parse(address);
    if (!parsed) return;
    if (const auto remembered = rememberable_url(*parsed)) set_last_url(app.state, *remembered);
}

void desktop_set_badge(App& app, std::string_view label, std::optional<std::int64_t> count) {
    if (label != main_label) return;
    const std::optional<std::int64_t> wanted =
        count && *count > 0 ? count : std::optional<std::int64_t>{};
    if (wanted == app.state.badge.count) return;
    app.state.badge.count = wanted;
    set_launcher_badge(app, wanted);
}

std::optional<std::string> desktop_open_external(App& app, std::string_view address) {
    const auto parsed = url::parse(address);
    if (!parsed) return "This is not a URL the shell can read.";
    if (!is_openable_externally(*parsed)) return "This link can't be opened.";
    open_external(app, parsed->href());
    return std::nullopt;
}

void desktop_titlebar_double_click(App& app, std::string_view label) {
    const std::string action = app.platform.titlebar_double_click_action();
    if (action == "minimize") {
        app.platform.minimize_window(label);
    } else if (action == "lower") {
        app.platform.lower_window(label);
    } else if (action == "menu") {
        app.platform.open_menus(label);
    } else if (action != "none") {
        // What desktops call "toggle-maximize", and what any other value falls back to.
        app.platform.set_maximized(label, !app.platform.is_maximized(label).value_or(false));
    }
}

void window_start_drag(App& app, std::string_view label) {
    app.platform.begin_window_move(label);
}

}  // namespace tallowmere
