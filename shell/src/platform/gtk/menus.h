// The menus on this desktop: the core's menus as one GMenuModel, opened from a menu button in
// every window (among the overlaid window controls of the main window, in the title bar of the
// others) and by F10; the core's shortcuts as application accelerators.
#pragma once

#include <gtk/gtk.h>

#include "app/app.h"
#include "platform/gtk/window_handle.h"

namespace tallowmere::gtk {

// Adds the application's actions (the shell's own items, About, Quit) and the accelerators of
// every item, and returns the menus; the caller owns the model.
GMenuModel* install_menus(GtkApplication* application, App& app);

// The button that opens the menus.  Primary, as GTK calls the menu F10 opens.
GtkWidget* new_menu_button(GMenuModel* menus);

// The window's own actions behind the standard items (close, minimize, zoom, full screen, the
// web view's editing commands, opening the menus), for the window the menu or key was in.
void add_window_menu_actions(WindowHandle& handle);

}  // namespace tallowmere::gtk
