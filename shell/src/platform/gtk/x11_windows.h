// The X11 window behind a GTK window, for the few things only the X server does: painting a
// window's background before GTK's first frame, reading and choosing its place.
#pragma once

#include <gtk/gtk.h>

#ifdef GDK_WINDOWING_X11

#include <gdk/x11/gdkx.h>

#include <optional>

namespace tallowmere::gtk {

struct X11Window {
    Display* display = nullptr;
    Window window = 0;
    int scale = 1;  // X11 speaks device pixels, GTK logical ones
};

// Nothing before the window is realized, or on another display server.
std::optional<X11Window> x11_window(GtkWindow* window);

}  // namespace tallowmere::gtk

#endif
