#include "desktop/status_icon.h"

#include <string>

#include "build_settings.h"
#include "desktop/open_at_login.h"
#include "windows/main_window.h"

namespace tallowmere {

StatusIcon status_icon(std::optional<std::int64_t> unread, bool opens_at_login) {
    const std::string name(settings::product_name);
    StatusIcon icon;
    icon.id = settings::app_id;
    icon.title = name;
    // Desktops find the app's icon in the theme under the app's id.
    icon.icon_name = settings::app_id;
    if (unread && *unread > 0) {
        icon.tooltip = std::to_string(*unread) + (*unread == 1 ? " unread item" : " unread items");
    }
    icon.menu = {
        {std::string(status_show_action), "Show " + name, std::nullopt},
        {std::string(open_at_login_action), std::string(open_at_login_label), opens_at_login},
        {std::string(status_quit_action), "Quit", std::nullopt}};
    return icon;
}

void show_status_icon(App& app, std::optional<std::int64_t> unread) {
    app.platform.set_status_icon(status_icon(unread, open_at_login(app)));
}

void handle_status_icon_activated(App& app) {
    reveal_main(app);
}

void handle_status_menu_chosen(App& app, std::string_view action) {
    if (action == status_show_action) {
        // As a second launch does: the main window comes back, even after it was closed.
        reveal_main(app);
    } else if (action == open_at_login_action) {
        toggle_open_at_login(app);
    } else if (action == status_quit_action) {
        app.platform.quit();
    }
}

}  // namespace tallowmere
