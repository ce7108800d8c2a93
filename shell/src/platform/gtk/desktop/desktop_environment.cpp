#include "platform/gtk/desktop/desktop_environment.h"

#include <gio/gdesktopappinfo.h>

#include <memory>
#include <utility>

#include "build_settings.h"
#include "lifecycle/lifecycle.h"
#include "platform/gtk/files.h"
#include "platform/gtk/rendering.h"

namespace tallowmere::gtk {

namespace {

void on_launched(GObject*, GAsyncResult* result, gpointer data) {
    std::unique_ptr<std::function<void(bool)>> done(static_cast<std::function<void(bool)>*>(data));
    GError* error = nullptr;
    const bool launched = g_app_info_launch_default_for_uri_finish(result, &error);
    // What went wrong is the core's to say, in words for the user.
    g_clear_error(&error);
    (*done)(launched);
}

std::string string_setting(const char* name) {
    GtkSettings* settings = gtk_settings_get_default();
    if (settings == nullptr) return {};
    gchar* value = nullptr;
    g_object_get(settings, name, &value, nullptr);
    std::string text = value != nullptr ? value : "";
    g_free(value);
    return text;
}

void on_decoration_layout_changed(GObject*, GParamSpec*, gpointer data) {
    handle_controls_layout_changed(*static_cast<App*>(data));
}

}  // namespace

void launch_default_handler(const std::string& uri, std::function<void(bool launched)> done) {
    // The display's launch context lets the handler's window take the focus.
    GdkDisplay* display = gdk_display_get_default();
    GdkAppLaunchContext* context =
        display != nullptr ? gdk_display_get_app_launch_context(display) : nullptr;
    leave_rendering_to_launched_apps(G_APP_LAUNCH_CONTEXT(context));
    g_app_info_launch_default_for_uri_async(uri.c_str(), G_APP_LAUNCH_CONTEXT(context), nullptr,
                                            on_launched,
                                            new std::function<void(bool)>(std::move(done)));
    g_clear_object(&context);
}

std::string titlebar_double_click_setting() {
    return string_setting("gtk-titlebar-double-click");
}

std::string decoration_layout_setting() {
    return string_setting("gtk-decoration-layout");
}

void follow_decoration_layout(App& app) {
    GtkSettings* settings = gtk_settings_get_default();
    if (settings == nullptr) return;
    g_signal_connect(settings, "notify::gtk-decoration-layout",
                     G_CALLBACK(on_decoration_layout_changed), &app);
}

bool desktop_knows_app() {
    if (in_flatpak()) return true;
    const std::string entry = std::string(settings::app_id) + ".desktop";
    GDesktopAppInfo* info = g_desktop_app_info_new(entry.c_str());
    if (info == nullptr) return false;
    g_object_unref(info);
    return true;
}

}  // namespace tallowmere::gtk
