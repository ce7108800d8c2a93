// The About box: the core's about_info() in GTK's about dialog.
#pragma once

#include <gtk/gtk.h>

namespace tallowmere::gtk {

// Adds the application's "about" action, which shows the box over the active window.
void add_about_action(GtkApplication* application);

}  // namespace tallowmere::gtk
