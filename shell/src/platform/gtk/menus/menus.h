// The menus on this desktop: the core's menus as one GMenuModel, opened from a menu button in
// every window (among the overlaid window controls of the main window, in the title bar of the
// others) and by F10; the core's shortcuts as application accelerators.
#pragma once

#include <gtk/gtk.h>

#include "app/app.h"

namespace tallowmere::gtk {

// Adds the application's actions (the shell's own items, About) and the accelerators of every
// item, and returns the menus; the caller owns the model.  The standard items' window actions
// are each window's own (window_actions.h).
GMenuModel* install_menus(GtkApplication* application, App& app);

// The button that opens the menus.  Primary, as GTK calls the menu F10 opens.  From the
// keyboard, Left and Escape in a submenu go back to the menu it came from, and once the menus
// close the keyboard goes back to `page`, which the caller keeps alive as long as the button.
GtkWidget* new_menu_button(GMenuModel* menus, GtkWidget* page);

}  // namespace tallowmere::gtk
