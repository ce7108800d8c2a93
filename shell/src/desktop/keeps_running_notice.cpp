#include "desktop/keeps_running_notice.h"

#include <utility>

#include "build_settings.h"
#include "desktop/notification_posting.h"

namespace tallowmere {

std::string keeps_running_title() {
    return std::string(settings::product_name) + " keeps running";
}

std::string keeps_running_body() {
    return "Closing the window leaves " + std::string(settings::product_name) +
           " running to deliver notifications. To end it, choose Quit here or press Ctrl+Q.";
}

void notice_main_window_closed(App& app) {
    // Only the first close counts, whether or not it said anything: a panel that came or went
    // since does not make a later close worth a notification of its own.
    if (std::exchange(app.state.notifications.keeps_running_decided, true)) return;
    if (app.platform.has_status_icon_host()) return;
    post_notification(
        app, keeps_running_title(), keeps_running_body(),
        {{std::string(keeps_running_quit_label), std::string(notification_quit_action)}});
}

}  // namespace tallowmere
