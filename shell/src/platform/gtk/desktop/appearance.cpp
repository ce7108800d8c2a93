#include "platform/gtk/desktop/appearance.h"

#include <gtk/gtk.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <string>

#include "desktop/color_scheme.h"
#include "platform/gtk/desktop/bus_names.h"

namespace tallowmere::gtk {

namespace {

constexpr const char* portal_name = desktop_portal.name;
constexpr char portal_path[] = "/org/freedesktop/portal/desktop";
constexpr char settings_interface[] = "org.freedesktop.portal.Settings";
constexpr char appearance_namespace[] = "org.freedesktop.appearance";
constexpr char color_scheme_key[] = "color-scheme";
constexpr char prefer_dark_property[] = "gtk-application-prefer-dark-theme";
constexpr char theme_name_property[] = "gtk-theme-name";
// A running portal answers a settings read at once. One that does not is not waited for: GTK's
// setting stays, and the portal's later changes still arrive as signals.
constexpr int portal_timeout_ms = 1000;

struct Follower {
    GtkSettings* settings = nullptr;
    GDBusConnection* bus = nullptr;
    DesktopAppearance desktop;
    // Once the shell has written the property, the value is the application's, which GTK keeps
    // over the desktop's from then on: a change notification after that is never the desktop's.
    bool written = false;
    // Moves on whenever the portal's owner changes, so that a late reply from a previous owner
    // is not taken for the current one's.
    unsigned owner_generation = 0;
};

struct PendingRead {
    Follower* follower;
    unsigned owner_generation;
    bool read_one;
};

bool property_value(GtkSettings* settings) {
    gboolean dark = FALSE;
    g_object_get(settings, prefer_dark_property, &dark, nullptr);
    return dark != FALSE;
}

std::string theme_name(GtkSettings* settings) {
    gchar* name = nullptr;
    g_object_get(settings, theme_name_property, &name, nullptr);
    std::string result = name != nullptr ? name : "";
    g_free(name);
    return result;
}

void apply(Follower& follower) {
    const bool dark = prefers_dark(follower.desktop);
    // Written only when the answer differs, so that GTK goes on following the desktop's own
    // changes for as long as the portal leaves the choice to it.
    if (property_value(follower.settings) == dark) return;
    follower.written = true;
    g_object_set(follower.settings, prefer_dark_property, dark ? TRUE : FALSE, nullptr);
}

void on_toolkit_setting_changed(GtkSettings* settings, GParamSpec*, gpointer data) {
    auto& follower = *static_cast<Follower*>(data);
    if (follower.written) return;
    follower.desktop.toolkit_prefers_dark = property_value(settings);
    apply(follower);
}

void on_theme_name_changed(GtkSettings* settings, GParamSpec*, gpointer data) {
    auto& follower = *static_cast<Follower*>(data);
    follower.desktop.toolkit_theme = theme_name(settings);
    apply(follower);
}

// The number inside a portal value. Read wraps it in one more variant than ReadOne and the
// change signal do; anything but an integer is treated as no answer.
std::optional<std::int64_t> color_scheme_of(GVariant* value) {
    GVariant* inner = g_variant_ref(value);
    while (g_variant_is_of_type(inner, G_VARIANT_TYPE_VARIANT)) {
        GVariant* unwrapped = g_variant_get_variant(inner);
        g_variant_unref(inner);
        inner = unwrapped;
    }
    std::optional<std::int64_t> scheme;
    if (g_variant_is_of_type(inner, G_VARIANT_TYPE_UINT32)) {
        scheme = g_variant_get_uint32(inner);
    } else if (g_variant_is_of_type(inner, G_VARIANT_TYPE_INT32)) {
        scheme = g_variant_get_int32(inner);
    }
    g_variant_unref(inner);
    return scheme;
}

void read_color_scheme(Follower& follower, bool read_one);

void on_color_scheme_read(GObject* source, GAsyncResult* result, gpointer data) {
    std::unique_ptr<PendingRead> pending(static_cast<PendingRead*>(data));
    Follower& follower = *pending->follower;
    GError* error = nullptr;
    GVariant* reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, &error);
    const bool current = pending->owner_generation == follower.owner_generation;
    if (reply == nullptr) {
        // Portals from before ReadOne have only Read.
        const bool older_portal =
            pending->read_one && g_error_matches(error, G_DBUS_ERROR, G_DBUS_ERROR_UNKNOWN_METHOD);
        g_error_free(error);
        if (current && older_portal) read_color_scheme(follower, false);
        return;
    }
    if (current) {
        GVariant* value = nullptr;
        g_variant_get(reply, "(v)", &value);
        follower.desktop.portal_color_scheme = color_scheme_of(value);
        g_variant_unref(value);
        apply(follower);
    }
    g_variant_unref(reply);
}

void read_color_scheme(Follower& follower, bool read_one) {
    g_dbus_connection_call(
        follower.bus, portal_name, portal_path, settings_interface, read_one ? "ReadOne" : "Read",
        g_variant_new("(ss)", appearance_namespace, color_scheme_key), G_VARIANT_TYPE("(v)"),
        G_DBUS_CALL_FLAGS_NO_AUTO_START, portal_timeout_ms, nullptr, on_color_scheme_read,
        new PendingRead{&follower, follower.owner_generation, read_one});
}

void on_portal_appeared(GDBusConnection*, const gchar*, const gchar*, gpointer data) {
    auto& follower = *static_cast<Follower*>(data);
    ++follower.owner_generation;
    follower.desktop.portal_color_scheme.reset();
    read_color_scheme(follower, true);
}

void on_portal_vanished(GDBusConnection*, const gchar*, gpointer data) {
    auto& follower = *static_cast<Follower*>(data);
    ++follower.owner_generation;
    follower.desktop.portal_color_scheme.reset();
    apply(follower);
}

void on_setting_changed(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*,
                        GVariant* parameters, gpointer data) {
    auto& follower = *static_cast<Follower*>(data);
    if (!g_variant_is_of_type(parameters, G_VARIANT_TYPE("(ssv)"))) return;
    const gchar* name_space = nullptr;
    const gchar* key = nullptr;
    GVariant* value = nullptr;
    g_variant_get(parameters, "(&s&sv)", &name_space, &key, &value);
    if (std::strcmp(name_space, appearance_namespace) == 0 &&
        std::strcmp(key, color_scheme_key) == 0) {
        follower.desktop.portal_color_scheme = color_scheme_of(value);
        apply(follower);
    }
    g_variant_unref(value);
}

}  // namespace

void follow_desktop_appearance(GDBusConnection* session_bus) {
    GtkSettings* settings = gtk_settings_get_default();
    if (settings == nullptr) return;
    // Lives as long as the process, like the GtkSettings it writes to.
    auto* follower = new Follower{};
    follower->settings = settings;
    follower->desktop.toolkit_prefers_dark = property_value(settings);
    follower->desktop.toolkit_theme = theme_name(settings);
    const gchar* forced = g_getenv("GTK_THEME");
    follower->desktop.forced_theme = forced != nullptr ? forced : "";
    g_signal_connect(settings, "notify::gtk-application-prefer-dark-theme",
                     G_CALLBACK(on_toolkit_setting_changed), follower);
    g_signal_connect(settings, "notify::gtk-theme-name", G_CALLBACK(on_theme_name_changed),
                     follower);
    // A dark theme is written into the preference before the first window draws, so that its
    // first frame and its page start dark together.
    apply(*follower);
    if (session_bus == nullptr) return;

    follower->bus = G_DBUS_CONNECTION(g_object_ref(session_bus));
    g_dbus_connection_signal_subscribe(
        follower->bus, portal_name, settings_interface, "SettingChanged", portal_path,
        appearance_namespace, G_DBUS_SIGNAL_FLAGS_NONE, on_setting_changed, follower, nullptr);
    // Only a portal that already runs: starting one from here could keep a desktop without a
    // portal backend waiting on it.
    g_bus_watch_name_on_connection(follower->bus, portal_name, G_BUS_NAME_WATCHER_FLAGS_NONE,
                                   on_portal_appeared, on_portal_vanished, follower, nullptr);
}

}  // namespace tallowmere::gtk
