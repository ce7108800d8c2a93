#include "platform/gtk/window_position.h"

#ifdef GDK_WINDOWING_X11
#include <gdk/x11/gdkx.h>
#endif

namespace tallowmere::gtk {

#ifdef GDK_WINDOWING_X11

namespace {

struct X11Window {
    Display* display = nullptr;
    Window window = 0;
    int scale = 1;  // X11 speaks device pixels, GTK logical ones
};

std::optional<X11Window> x11_window(GtkWindow* window) {
    if (!gtk_widget_get_mapped(GTK_WIDGET(window))) return std::nullopt;
    GdkSurface* surface = gtk_native_get_surface(GTK_NATIVE(window));
    if (surface == nullptr || !GDK_IS_X11_SURFACE(surface)) return std::nullopt;
    return X11Window{gdk_x11_display_get_xdisplay(gdk_surface_get_display(surface)),
                     gdk_x11_surface_get_xid(surface), gdk_surface_get_scale_factor(surface)};
}

}  // namespace

std::optional<WindowPosition> window_position(GtkWindow* window) {
    auto x11 = x11_window(window);
    if (!x11) return std::nullopt;
    int x = 0;
    int y = 0;
    Window child = 0;
    if (!XTranslateCoordinates(x11->display, x11->window, DefaultRootWindow(x11->display), 0, 0, &x,
                               &y, &child)) {
        return std::nullopt;
    }
    return WindowPosition{x / x11->scale, y / x11->scale};
}

void move_window(GtkWindow* window, WindowPosition position) {
    auto x11 = x11_window(window);
    if (!x11) return;
    XMoveWindow(x11->display, x11->window, position.x * x11->scale, position.y * x11->scale);
    XFlush(x11->display);
}

void centre_window(GtkWindow* window) {
    auto x11 = x11_window(window);
    if (!x11) return;
    // The surface has no size of its own yet when the window is mapped; the default size is
    // what it is about to get.
    int width = 0;
    int height = 0;
    gtk_window_get_default_size(window, &width, &height);
    if (width <= 0 || height <= 0 || gtk_window_is_maximized(window)) return;
    GdkSurface* surface = gtk_native_get_surface(GTK_NATIVE(window));
    GdkMonitor* monitor =
        gdk_display_get_monitor_at_surface(gdk_surface_get_display(surface), surface);
    if (monitor == nullptr) return;
    GdkRectangle area;
    gdk_monitor_get_geometry(monitor, &area);
    move_window(window, {area.x + (area.width - width) / 2, area.y + (area.height - height) / 2});
}

#else

std::optional<WindowPosition> window_position(GtkWindow*) {
    return std::nullopt;
}
void move_window(GtkWindow*, WindowPosition) {}
void centre_window(GtkWindow*) {}

#endif

}  // namespace tallowmere::gtk
