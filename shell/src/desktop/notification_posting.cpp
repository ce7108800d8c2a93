#include "desktop/notification_posting.h"

#include <string>
#include <utility>

#include "windows/main_window.h"

namespace tallowmere {
namespace {

// The text without its NUL characters, which would end it where the desktop reads it.
std::string without_nul(std::string_view text) {
    std::string kept(text);
    std::erase(kept, '\0');
    return kept;
}

}  // namespace

void post_notification(App& app, std::string_view title, std::string_view body,
                       const std::vector<NotificationButton>& buttons) {
    // The desktop shows notifications under the name and icon of an app it knows, and can only
    // bring a known app back when one is clicked.
    if (!app.platform.is_installed_app()) {
        if (!std::exchange(app.state.notifications.unavailable_said, true)) {
            app.platform.warn(
                "Notifications are off: the desktop has no entry for this app (install it to "
                "get them).");
        }
        return;
    }
    const std::string id = "tm-" + std::to_string(app.state.notifications.counter);
    std::vector<NotificationButton> shown = buttons;
    for (auto& button : shown) button.label = without_nul(button.label);
    if (app.platform.post_notification(id, without_nul(title), without_nul(body), shown)) {
        ++app.state.notifications.counter;
    }
}

void handle_notification_clicked(App& app) {
    reveal_main(app);
}

void handle_notification_button(App& app, std::string_view action) {
    if (action == notification_quit_action) app.platform.quit();
}

}  // namespace tallowmere
