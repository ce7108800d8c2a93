#include "platform/gtk/notifications.h"

#include "desktop/notification_posting.h"

namespace tallowmere::gtk {

namespace {

// Every notification's default action: the desktop asks the app to run it, through the
// session bus, when the notification is clicked.
constexpr char clicked_action[] = "notification-clicked";
constexpr char clicked_detailed_action[] = "app.notification-clicked";

void on_clicked(GSimpleAction*, GVariant*, gpointer app) {
    handle_notification_clicked(*static_cast<App*>(app));
}

}  // namespace

void add_notification_action(GtkApplication* application, App& app) {
    GSimpleAction* clicked = g_simple_action_new(clicked_action, nullptr);
    g_signal_connect(clicked, "activate", G_CALLBACK(on_clicked), &app);
    g_action_map_add_action(G_ACTION_MAP(application), G_ACTION(clicked));
    g_object_unref(clicked);
}

void send_notification(GtkApplication* application, const std::string& id, const std::string& title,
                       const std::string& body) {
    // Every way to the desktop's notifications goes over the session bus; without one GIO
    // would only complain.
    if (g_application_get_dbus_connection(G_APPLICATION(application)) == nullptr) return;
    GNotification* notification = g_notification_new(title.c_str());
    if (!body.empty()) g_notification_set_body(notification, body.c_str());
    g_notification_set_default_action(notification, clicked_detailed_action);
    g_application_send_notification(G_APPLICATION(application), id.c_str(), notification);
    g_object_unref(notification);
}

}  // namespace tallowmere::gtk
