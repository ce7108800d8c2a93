// The overlay title bar: no title bar of its own, the page runs to the top edge, and the
// close, minimize and maximize buttons and the menu button sit over the page's top corners, on
// the sides and in the order the desktop's layout gives (state/controls_layout.h).
#pragma once

#include <gtk/gtk.h>

#include "platform/gtk/window_handle.h"
#include "state/controls_layout.h"

namespace tallowmere::gtk {

// The look of the overlaid buttons, for every window on the display; the caller owns the
// provider and keeps it installed for as long as windows may use it.
GtkCssProvider* install_window_controls_style(GdkDisplay* display);
// Removes the window's title bar and returns the window's new content: the given content with
// a band of buttons over each top corner, laid out as `layout` says.  The bands go to the
// handle.
GtkWidget* overlay_window_controls(WindowHandle& handle, GtkWidget* content,
                                   const ControlsLayout& layout);
// Shows or hides both bands; a band whose side has no buttons stays hidden.
void show_window_controls(WindowHandle& handle, bool shown);
// In full screen, where the bands are hidden: shows them while the menus open from the menu
// button, and hides them again once the menus close.  Gives whether the menu button shows.
bool reveal_for_menus(WindowHandle& handle);
// Puts the buttons of an overlay window's bands anew, as `layout` says.
void lay_out_window_controls(WindowHandle& handle, const ControlsLayout& layout);

}  // namespace tallowmere::gtk
