// Raising a window and giving it the keyboard, where Wayland lets a client do that only with an
// activation token from the input the user gave.
#pragma once

#include <gtk/gtk.h>

namespace tallowmere::gtk {

// Presents the window: shown, raised and focused.  When another of the app's windows has the
// keyboard on Wayland, the token is asked for in that window's name, whose key press or click
// the compositor can vouch for; GTK before 4.12 asks in the name of the window being raised,
// which mutter refuses, leaving the window behind.
void present_window(GtkWindow* window);

}  // namespace tallowmere::gtk
