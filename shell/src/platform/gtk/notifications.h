// Desktop notifications (GNotification: the freedesktop notification server, or the portal
// inside Flatpak).
#pragma once

#include <gtk/gtk.h>

#include <string>

#include "app/app.h"

namespace tallowmere::gtk {

// The application action every notification of the app runs when clicked; it tells the core.
// Call once, at start-up.
void add_notification_action(GtkApplication* application, App& app);
// Shows the notification under the id; a later one under the same id replaces it.  Without a
// session bus nothing is shown.
void send_notification(GtkApplication* application, const std::string& id, const std::string& title,
                       const std::string& body);

}  // namespace tallowmere::gtk
