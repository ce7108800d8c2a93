#include "notify/notifications.h"

#include <string>
#include <utility>

#include "notify/status_icon.h"
#include "windows/main_window.h"

namespace tallowmere {

void post_notification(App& app, std::string_view title, std::string_view body) {
    // The desktop shows notifications under the name and icon of an app it knows, and can only
    // bring a known app back when one is clicked.
    if (!app.platform.is_installed_app()) {
        if (!std::exchange(app.state.notifications_unavailable_said, true)) {
            app.platform.warn(
                "Notifications are off: the desktop has no entry for this app (install it to "
                "get them).");
        }
        return;
    }
    const std::string id = "tm-" + std::to_string(app.state.notification_counter++);
    app.platform.post_notification(id, title, body);
}

void handle_notification_clicked(App& app) {
    reveal_main(app);
}

void set_launcher_badge(App& app, std::optional<std::int64_t> count) {
    app.platform.set_launcher_badge(count);
    show_status_icon(app, count);
}

}  // namespace tallowmere
