#include "platform/gtk/desktop/notifications.h"

#include <cstdlib>
#include <cstring>

#include "desktop/notification_posting.h"
#include "platform/gtk/desktop/bus_names.h"
#include "platform/gtk/files.h"

namespace tallowmere::gtk {

namespace {

// Every notification's default action: the desktop asks the app to run it, through the
// session bus, when the notification is clicked.
constexpr char clicked_action[] = "notification-clicked";
constexpr char clicked_detailed_action[] = "app.notification-clicked";
// A button's action: one for every button, the core's action name its target.
constexpr char button_action[] = "notification-button";
constexpr char button_detailed_action[] = "app.notification-button";

// How long a question to the notification servers may take, asked once.
constexpr int server_question_timeout_ms = 2000;

void on_clicked(GSimpleAction*, GVariant*, gpointer app) {
    handle_notification_clicked(*static_cast<App*>(app));
}

void on_button(GSimpleAction*, GVariant* target, gpointer app) {
    handle_notification_button(*static_cast<App*>(app), g_variant_get_string(target, nullptr));
}

// Where GIO hands notifications to the desktop portal: inside a sandbox, or told to.
bool through_portal() {
    if (in_flatpak()) return true;
    for (const char* variable : {"GTK_USE_PORTAL", "GIO_USE_PORTALS"}) {
        const char* value = std::getenv(variable);
        if (value != nullptr && std::strcmp(value, "1") == 0) return true;
    }
    return false;
}

// The answer of a method of the bus's peer, nothing when it gave none in time.
GVariant* ask(GDBusConnection* bus, const char* name, const char* path, const char* interface,
              const char* method, GVariant* parameters, const char* reply_type) {
    return g_dbus_connection_call_sync(bus, name, path, interface, method, parameters,
                                       G_VARIANT_TYPE(reply_type), G_DBUS_CALL_FLAGS_NO_AUTO_START,
                                       server_question_timeout_ms, nullptr, nullptr);
}

// Whether the server GIO hands the notification to reads its body as markup; nothing when the
// server did not say.  GIO takes the portal inside a sandbox, then GTK's own notification
// interface when its server is on the bus, and the freedesktop server otherwise; only the
// last reads markup, where it announces "body-markup".
std::optional<bool> server_reads_markup(GDBusConnection* bus) {
    if (through_portal()) return false;
    GVariant* owned =
        ask(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
            "NameHasOwner", g_variant_new("(s)", gtk_notification_server.name), "(b)");
    if (owned == nullptr) return std::nullopt;
    gboolean gtk_server = FALSE;
    g_variant_get(owned, "(b)", &gtk_server);
    g_variant_unref(owned);
    if (gtk_server) return false;
    GVariant* capabilities = ask(bus, notification_server.name, "/org/freedesktop/Notifications",
                                 notification_server.name, "GetCapabilities", nullptr, "(as)");
    if (capabilities == nullptr) return std::nullopt;
    GVariantIter* names = nullptr;
    g_variant_get(capabilities, "(as)", &names);
    bool markup = false;
    const char* capability = nullptr;
    while (g_variant_iter_next(names, "&s", &capability)) {
        if (std::strcmp(capability, "body-markup") == 0) markup = true;
    }
    g_variant_iter_free(names);
    g_variant_unref(capabilities);
    return markup;
}

}  // namespace

void add_notification_action(GtkApplication* application, App& app) {
    GSimpleAction* clicked = g_simple_action_new(clicked_action, nullptr);
    g_signal_connect(clicked, "activate", G_CALLBACK(on_clicked), &app);
    g_action_map_add_action(G_ACTION_MAP(application), G_ACTION(clicked));
    g_object_unref(clicked);
    GSimpleAction* button = g_simple_action_new(button_action, G_VARIANT_TYPE_STRING);
    g_signal_connect(button, "activate", G_CALLBACK(on_button), &app);
    g_action_map_add_action(G_ACTION_MAP(application), G_ACTION(button));
    g_object_unref(button);
}

bool send_notification(GtkApplication* application, NotificationServer& server,
                       const std::string& id, const std::string& title, const std::string& body,
                       const std::vector<NotificationButton>& buttons) {
    // Every way to the desktop's notifications goes over the session bus; without one GIO
    // would only complain.
    GDBusConnection* bus = g_application_get_dbus_connection(G_APPLICATION(application));
    if (bus == nullptr) return false;
    if (!server.reads_markup) server.reads_markup = server_reads_markup(bus);
    GNotification* notification = g_notification_new(title.c_str());
    if (!body.empty()) {
        // The body is text: a server that reads markup gets it escaped, so that it shows as
        // written and nothing in it becomes a link or a picture.
        char* shown = server.reads_markup.value_or(false) ? g_markup_escape_text(body.c_str(), -1)
                                                          : g_strdup(body.c_str());
        g_notification_set_body(notification, shown);
        g_free(shown);
    }
    g_notification_set_default_action(notification, clicked_detailed_action);
    for (const auto& button : buttons) {
        g_notification_add_button_with_target_value(notification, button.label.c_str(),
                                                    button_detailed_action,
                                                    g_variant_new_string(button.action.c_str()));
    }
    g_application_send_notification(G_APPLICATION(application), id.c_str(), notification);
    g_object_unref(notification);
    return true;
}

}  // namespace tallowmere::gtk
