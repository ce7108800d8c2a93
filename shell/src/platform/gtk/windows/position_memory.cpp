#include "platform/gtk/windows/position_memory.h"

#include <utility>

#include "lifecycle/lifecycle.h"
#include "platform/gtk/windows/window_position.h"

namespace tallowmere::gtk {

namespace {

// The window manager has settled a moment after it moved a window; the window's maximized and
// full-screen state is known by then.
constexpr guint position_settle_ms = 300;

gboolean on_move_settled(gpointer data) {
    auto& moved = *static_cast<WindowHandle*>(data);
    moved.position_check = 0;
    remember_normal_position(moved);
    handle_window_moved(*moved.app, moved.label);
    return G_SOURCE_REMOVE;
}

}  // namespace

// Only a window in its normal state sits where it returns to; a maximized or full-screen one
// keeps the place it had before.
void remember_normal_position(WindowHandle& handle) {
    if (gtk_window_is_maximized(handle.window) || gtk_window_is_fullscreen(handle.window)) return;
    if (auto position = window_position(handle.window)) handle.normal_position = position;
}

void remember_before_hiding(WindowHandle& handle) {
    handle.maximize_on_show = gtk_window_is_maximized(handle.window) != FALSE;
    remember_normal_position(handle);
    handle.place_on_map = handle.normal_position.has_value();
}

void restore_hidden_state(WindowHandle& handle) {
    if (!handle.maximize_on_show) return;
    handle.maximize_on_show = false;
    // Asked before the window is mapped again, so that it is mapped maximized.
    gtk_window_maximize(handle.window);
}

void place_mapped_window(WindowHandle& handle) {
    if (std::exchange(handle.place_on_map, false) && handle.normal_position &&
        !gtk_window_is_maximized(handle.window)) {
        move_window(handle.window, *handle.normal_position);
    }
}

WindowGeometry normal_geometry(WindowHandle& handle) {
    WindowGeometry geometry;
    // GTK keeps the default size at the window's size in its normal state.
    gtk_window_get_default_size(handle.window, &geometry.size.width, &geometry.size.height);
    // A hidden window reports the place and state it will be shown with again.
    geometry.maximized = gtk_window_is_maximized(handle.window) != FALSE || handle.maximize_on_show;
    remember_normal_position(handle);
    geometry.position = handle.normal_position;
    return geometry;
}

void follow_move(WindowHandle& handle) {
    stop_following_moves(handle);
    handle.position_check = g_timeout_add(position_settle_ms, on_move_settled, &handle);
}

void stop_following_moves(WindowHandle& handle) {
    if (handle.position_check != 0) g_source_remove(std::exchange(handle.position_check, 0));
}

}  // namespace tallowmere::gtk
