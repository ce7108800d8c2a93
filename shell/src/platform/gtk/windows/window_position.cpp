#include "platform/gtk/windows/window_position.h"

#ifdef GDK_WINDOWING_WAYLAND
#include <gdk/wayland/gdkwayland.h>
#endif

#include "platform/gtk/x11_windows.h"

namespace tallowmere::gtk {

namespace {

Rect to_rect(const GdkRectangle& area) {
    return {area.x, area.y, area.width, area.height};
}

// Whole monitors, where the display server says nothing of panels.
[[maybe_unused]] std::vector<Rect> monitor_geometries(GdkDisplay* display) {
    std::vector<Rect> areas;
    GListModel* monitors = gdk_display_get_monitors(display);
    for (guint i = 0; i < g_list_model_get_n_items(monitors); ++i) {
        auto* monitor = GDK_MONITOR(g_list_model_get_item(monitors, i));
        GdkRectangle area;
        gdk_monitor_get_geometry(monitor, &area);
        areas.push_back(to_rect(area));
        g_object_unref(monitor);
    }
    return areas;
}

}  // namespace

// Any display server: the window manager or compositor does the moving.
void begin_pointer_move(GtkWindow* window) {
    GdkSurface* surface = gtk_native_get_surface(GTK_NATIVE(window));
    if (surface == nullptr || !GDK_IS_TOPLEVEL(surface)) return;
    GdkSeat* seat = gdk_display_get_default_seat(gdk_surface_get_display(surface));
    GdkDevice* pointer = seat != nullptr ? gdk_seat_get_pointer(seat) : nullptr;
    if (pointer == nullptr) return;
    double x = 0;
    double y = 0;
    gdk_surface_get_device_position(surface, pointer, &x, &y, nullptr);
    gdk_toplevel_begin_move(GDK_TOPLEVEL(surface), pointer, GDK_BUTTON_PRIMARY, x, y,
                            GDK_CURRENT_TIME);
}

void minimize_window(WindowHandle& handle) {
    handle.minimize_asked = true;
    gtk_window_minimize(handle.window);
}

std::optional<bool> window_minimized(const WindowHandle& handle) {
    if (!gtk_widget_get_visible(GTK_WIDGET(handle.window))) return false;
    GdkSurface* surface = gtk_native_get_surface(GTK_NATIVE(handle.window));
    if (surface != nullptr && display_undoes_minimize(gdk_surface_get_display(surface)) &&
        GDK_IS_TOPLEVEL(surface)) {
        return (gdk_toplevel_get_state(GDK_TOPLEVEL(surface)) & GDK_TOPLEVEL_STATE_MINIMIZED) != 0;
    }
    if (handle.minimize_asked) return true;
    return std::nullopt;
}

#ifdef GDK_WINDOWING_X11

namespace {

// An unmapped window has no place the window manager gave it yet.
std::optional<X11Window> mapped_x11_window(GtkWindow* window) {
    if (!gtk_widget_get_mapped(GTK_WIDGET(window))) return std::nullopt;
    return x11_window(window);
}

struct MoveWatch {
    SurfaceMoved moved;
    gpointer data;
};

// GTK 4.18 deprecates its X11 interface without a successor; the X server alone tells where a
// window went and which parts of each screen the panels leave free.
G_GNUC_BEGIN_IGNORE_DEPRECATIONS
gboolean on_xevent(GdkX11Display* display, gpointer event, gpointer data) {
    const auto* xevent = static_cast<const XEvent*>(event);
    if (xevent->type == ConfigureNotify) {
        GdkSurface* surface =
            gdk_x11_surface_lookup_for_display(GDK_DISPLAY(display), xevent->xconfigure.window);
        const auto* watch = static_cast<const MoveWatch*>(data);
        if (surface != nullptr) watch->moved(surface, watch->data);
    }
    return FALSE;  // GTK handles the event as usual
}
G_GNUC_END_IGNORE_DEPRECATIONS

void free_watch(gpointer data, GClosure*) {
    delete static_cast<MoveWatch*>(data);
}

}  // namespace

std::optional<Point> window_position(GtkWindow* window) {
    auto x11 = mapped_x11_window(window);
    if (!x11) return std::nullopt;
    int x = 0;
    int y = 0;
    Window child = 0;
    if (!XTranslateCoordinates(x11->display, x11->window, DefaultRootWindow(x11->display), 0, 0, &x,
                               &y, &child)) {
        return std::nullopt;
    }
    return Point{x / x11->scale, y / x11->scale};
}

void move_window(GtkWindow* window, Point position) {
    auto x11 = mapped_x11_window(window);
    if (!x11) return;
    XMoveWindow(x11->display, x11->window, position.x * x11->scale, position.y * x11->scale);
    XFlush(x11->display);
}

G_GNUC_BEGIN_IGNORE_DEPRECATIONS
std::vector<Rect> monitor_work_areas(GdkDisplay* display) {
    // Elsewhere no application chooses its place, but sizes still have to fit the screen.
    if (!GDK_IS_X11_DISPLAY(display)) return monitor_geometries(display);
    std::vector<Rect> areas;
    GdkMonitor* primary = gdk_x11_display_get_primary_monitor(display);
    GListModel* monitors = gdk_display_get_monitors(display);
    for (guint i = 0; i < g_list_model_get_n_items(monitors); ++i) {
        auto* monitor = GDK_MONITOR(g_list_model_get_item(monitors, i));
        GdkRectangle area;
        gdk_x11_monitor_get_workarea(monitor, &area);
        if (monitor == primary) {
            areas.insert(areas.begin(), to_rect(area));
        } else {
            areas.push_back(to_rect(area));
        }
        g_object_unref(monitor);
    }
    return areas;
}
G_GNUC_END_IGNORE_DEPRECATIONS

bool display_places_windows(GdkDisplay* display) {
    return GDK_IS_X11_DISPLAY(display);
}

bool display_undoes_minimize(GdkDisplay* display) {
    return GDK_IS_X11_DISPLAY(display);
}

void watch_window_moves(GdkDisplay* display, SurfaceMoved moved, gpointer data) {
    if (!GDK_IS_X11_DISPLAY(display)) return;
    g_signal_connect_data(display, "xevent", G_CALLBACK(on_xevent), new MoveWatch{moved, data},
                          free_watch, GConnectFlags{});
}

#else

std::optional<Point> window_position(GtkWindow*) {
    return std::nullopt;
}
void move_window(GtkWindow*, Point) {}
G_GNUC_BEGIN_IGNORE_DEPRECATIONS
std::vector<Rect> monitor_work_areas(GdkDisplay* display) {
    return monitor_geometries(display);
}
bool display_places_windows(GdkDisplay*) {
    return false;
}
bool display_undoes_minimize(GdkDisplay*) {
    return false;
}
void watch_window_moves(GdkDisplay*, SurfaceMoved, gpointer) {}

#endif

}  // namespace tallowmere::gtk
