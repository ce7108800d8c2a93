#include "platform/gtk/x11_windows.h"

#ifdef GDK_WINDOWING_X11

namespace tallowmere::gtk {

// GTK 4.18 deprecates its X11 interface without a successor, yet only the X server can paint,
// read or choose a window's place there.
G_GNUC_BEGIN_IGNORE_DEPRECATIONS
std::optional<X11Window> x11_window(GtkWindow* window) {
    GdkSurface* surface = gtk_native_get_surface(GTK_NATIVE(window));
    if (surface == nullptr || !GDK_IS_X11_SURFACE(surface)) return std::nullopt;
    return X11Window{gdk_x11_display_get_xdisplay(gdk_surface_get_display(surface)),
                     gdk_x11_surface_get_xid(surface), gdk_surface_get_scale_factor(surface)};
}
G_GNUC_END_IGNORE_DEPRECATIONS

}  // namespace tallowmere::gtk

#endif
