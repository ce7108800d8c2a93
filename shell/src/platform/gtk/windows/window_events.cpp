#include "platform/gtk/windows/window_events.h"

#include <string>

#include "lifecycle/lifecycle.h"
#include "platform/gtk/windows/position_memory.h"

namespace tallowmere::gtk {

namespace {

gboolean on_close_request(GtkWindow*, gpointer data) {
    auto& handle = *static_cast<WindowHandle*>(data);
    // FALSE lets GTK destroy the window; the destroy handler then forgets the label.
    return handle_close_requested(*handle.app, handle.label) ? TRUE : FALSE;
}

void on_geometry_changed(GtkWindow*, GParamSpec*, gpointer data) {
    auto& handle = *static_cast<WindowHandle*>(data);
    handle_window_resized(*handle.app, handle.label);
}

void on_destroy(GtkWidget*, gpointer data) {
    auto& handle = *static_cast<WindowHandle*>(data);
    handle_window_closed(*handle.app, handle.label);
}

void on_map(GtkWidget*, gpointer data) {
    auto& handle = *static_cast<WindowHandle*>(data);
    handle.minimize_asked = false;
    place_mapped_window(handle);
}

void on_active_changed(GtkWindow* window, GParamSpec*, gpointer data) {
    if (gtk_window_is_active(window)) static_cast<WindowHandle*>(data)->minimize_asked = false;
}

}  // namespace

void connect_window_events(WindowHandle& handle) {
    g_signal_connect(handle.window, "close-request", G_CALLBACK(on_close_request), &handle);
    g_signal_connect(handle.window, "map", G_CALLBACK(on_map), &handle);
    g_signal_connect(handle.window, "notify::is-active", G_CALLBACK(on_active_changed), &handle);
    // Before the facade's own destroy handler, which drops the handle this one reads.
    g_signal_connect(handle.window, "destroy", G_CALLBACK(on_destroy), &handle);
    for (const char* property : {"notify::fullscreened", "notify::maximized",
                                 "notify::default-width", "notify::default-height"}) {
        g_signal_connect(handle.window, property, G_CALLBACK(on_geometry_changed), &handle);
    }
}

}  // namespace tallowmere::gtk
