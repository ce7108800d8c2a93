#include "platform/gtk/desktop/login_start.h"

#include <string_view>

#include "desktop/open_at_login.h"
#include "platform/gtk/desktop/bus_names.h"
#include "platform/gtk/files.h"

namespace tallowmere::gtk {

namespace {

void show_state(GSimpleAction* action, bool on) {
    g_simple_action_set_state(action, g_variant_new_boolean(on ? TRUE : FALSE));
}

// SetState from the bus, and a click on the check item (GSimpleAction turns a boolean over).
void on_change_state(GSimpleAction* action, GVariant* requested, gpointer data) {
    if (!g_variant_is_of_type(requested, G_VARIANT_TYPE_BOOLEAN)) return;
    App& app = *static_cast<App*>(data);
    show_state(action, set_open_at_login(app, g_variant_get_boolean(requested) != FALSE));
}

void on_entry_changed(GFileMonitor*, GFile*, GFile*, GFileMonitorEvent, gpointer action) {
    App& app = *static_cast<App*>(g_object_get_data(G_OBJECT(action), "tm-app"));
    show_state(G_SIMPLE_ACTION(action), handle_autostart_changed(app));
}

// The file itself is watched: GIO watches a missing file's folder, or polls for it, until it
// appears.
void watch_entry(GSimpleAction* action) {
    const auto folder = autostart_folder();
    if (!folder) return;
    GFile* file = g_file_new_for_path((*folder / autostart_file_name()).c_str());
    GFileMonitor* monitor = g_file_monitor_file(file, G_FILE_MONITOR_WATCH_MOVES, nullptr, nullptr);
    g_object_unref(file);
    if (monitor == nullptr) return;
    g_signal_connect(monitor, "changed", G_CALLBACK(on_entry_changed), action);
    g_object_set_data_full(G_OBJECT(action), "tm-monitor", monitor, g_object_unref);
}

void on_background_requested(GObject* bus, GAsyncResult* result, gpointer) {
    GError* error = nullptr;
    GVariant* reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(bus), result, &error);
    if (reply != nullptr) g_variant_unref(reply);
    if (error != nullptr) {
        g_printerr("Open at Login: the desktop's Background portal did not answer: %s\n",
                   error->message);
        g_error_free(error);
    }
}

}  // namespace

void add_open_at_login_action(GtkApplication* application, App& app) {
    const std::string name(open_at_login_action);
    GSimpleAction* action = g_simple_action_new_stateful(
        name.c_str(), nullptr, g_variant_new_boolean(open_at_login(app) ? TRUE : FALSE));
    g_object_set_data(G_OBJECT(action), "tm-app", &app);
    g_signal_connect(action, "change-state", G_CALLBACK(on_change_state), &app);
    watch_entry(action);
    g_action_map_add_action(G_ACTION_MAP(application), G_ACTION(action));
    g_object_unref(action);
}

std::optional<std::filesystem::path> autostart_folder() {
    if (in_flatpak()) {
        const char* host = g_getenv("HOST_XDG_CONFIG_HOME");
        if (host != nullptr && *host != '\0') return std::filesystem::path(host) / "autostart";
        return std::filesystem::path(g_get_home_dir()) / ".config" / "autostart";
    }
    const char* config = g_get_user_config_dir();
    if (config == nullptr || *config == '\0') return std::nullopt;
    return std::filesystem::path(config) / "autostart";
}

void request_background(GApplication* application, bool autostart,
                        const std::vector<std::string>& command_line) {
    GDBusConnection* bus = g_application_get_dbus_connection(application);
    if (bus == nullptr) return;
    std::vector<const char*> argv;
    for (const auto& word : command_line) argv.push_back(word.c_str());
    GVariantBuilder options;
    g_variant_builder_init(&options, G_VARIANT_TYPE_VARDICT);
    const std::string reason = background_reason();
    g_variant_builder_add(&options, "{sv}", "reason", g_variant_new_string(reason.c_str()));
    g_variant_builder_add(&options, "{sv}", "autostart",
                          g_variant_new_boolean(autostart ? TRUE : FALSE));
    g_variant_builder_add(&options, "{sv}", "commandline",
                          g_variant_new_strv(argv.data(), static_cast<gssize>(argv.size())));
    g_dbus_connection_call(bus, desktop_portal.name, "/org/freedesktop/portal/desktop",
                           "org.freedesktop.portal.Background", "RequestBackground",
                           g_variant_new("(sa{sv})", "", &options), G_VARIANT_TYPE("(o)"),
                           G_DBUS_CALL_FLAGS_NONE, -1, nullptr, on_background_requested, nullptr);
}

}  // namespace tallowmere::gtk
