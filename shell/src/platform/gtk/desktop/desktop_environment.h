// What the desktop around the app offers and says: the default handlers for links, its title
// bar behaviour, and whether it knows the app.
#pragma once

#include <gtk/gtk.h>

#include <functional>
#include <string>

#include "app/app.h"

namespace tallowmere::gtk {

// Hands the URI to the desktop's default handler for it (inside Flatpak GIO goes through the
// OpenURI portal by itself).  Nothing waits for the handler; done runs on the main loop with
// whether one was started.
void launch_default_handler(const std::string& uri, std::function<void(bool launched)> done);
// GTK's setting for a double click on a title bar, as GTK names it; empty where unknown.
std::string titlebar_double_click_setting();
// GTK's decoration layout (from the desktop's button layout); empty where unknown.
std::string decoration_layout_setting();
// Hands each change of the decoration layout to the core for as long as the process runs.
void follow_decoration_layout(App& app);
// A desktop entry for the app id exists, or the app runs inside Flatpak.
bool desktop_knows_app();

}  // namespace tallowmere::gtk
