#include "platform/gtk/windows/activation.h"

// GTK 4.12 asks for the token in the focused window's name itself.
#if defined(GDK_WINDOWING_WAYLAND) && !GTK_CHECK_VERSION(4, 12, 0)
#define TM_TOKEN_FROM_FOCUSED_WINDOW 1
#include <gdk/wayland/gdkwayland.h>
#endif

namespace tallowmere::gtk {

#ifdef TM_TOKEN_FROM_FOCUSED_WINDOW

namespace {

bool another_window_active(GtkWindow* window) {
    GList* windows = gtk_window_list_toplevels();
    bool active = false;
    for (GList* item = windows; item != nullptr && !active; item = item->next) {
        auto* other = GTK_WINDOW(item->data);
        active = other != window && gtk_window_is_active(other);
    }
    g_list_free(windows);
    return active;
}

// A token from the display's launch context, which names the surface that has the keyboard.
char* token_from_focused_surface(GdkDisplay* display) {
    GdkAppLaunchContext* context = gdk_display_get_app_launch_context(display);
    // The context wants an app to launch; the token does not depend on which.
    GAppInfo* info =
        g_app_info_create_from_commandline("true", nullptr, G_APP_INFO_CREATE_NONE, nullptr);
    char* token = info != nullptr ? g_app_launch_context_get_startup_notify_id(
                                        G_APP_LAUNCH_CONTEXT(context), info, nullptr)
                                  : nullptr;
    if (info != nullptr) g_object_unref(info);
    g_object_unref(context);
    return token;
}

}  // namespace

#endif

void present_window(GtkWindow* window) {
#ifdef TM_TOKEN_FROM_FOCUSED_WINDOW
    GdkDisplay* display = gtk_widget_get_display(GTK_WIDGET(window));
    if (GDK_IS_WAYLAND_DISPLAY(display) && gtk_widget_get_mapped(GTK_WIDGET(window)) &&
        !gtk_window_is_active(window) && another_window_active(window)) {
        if (char* token = token_from_focused_surface(display)) {
            // The token the next present hands the compositor, in place of one of its own.
            gdk_wayland_display_set_startup_notification_id(display, token);
            g_free(token);
        }
    }
#endif
    gtk_window_present(window);
}

}  // namespace tallowmere::gtk
