// The overlay title bar: no title bar of its own, the page runs to the top edge, and the
// close, minimize and maximize buttons and the menu button sit over the page's top-left corner.
#pragma once

#include <gtk/gtk.h>

namespace tallowmere::gtk {

// The look of the overlaid buttons, for every window on the display; the caller owns the
// provider and keeps it installed for as long as windows may use it.
GtkCssProvider* install_window_controls_style(GdkDisplay* display);
// Removes the window's title bar and returns the window's new content: the given content with
// the window controls and the menu button over it.  The widget holding both goes to controls.
GtkWidget* overlay_window_controls(GtkWindow* window, GtkWidget* content, GtkWidget* menu_button,
                                   GtkWidget** controls);

}  // namespace tallowmere::gtk
