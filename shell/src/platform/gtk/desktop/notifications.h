// Desktop notifications (GNotification: the freedesktop notification server, GTK's own
// notification server, or the portal inside Flatpak).
#pragma once

#include <gtk/gtk.h>

#include <optional>
#include <string>

#include "app/app.h"

namespace tallowmere::gtk {

// What the platform learns about the desktop's notification server, once it has answered.
struct NotificationServer {
    // Whether it reads a notification's body as markup; nothing until it has said.
    std::optional<bool> reads_markup;
};

// The application action every notification of the app runs when clicked; it tells the core.
// Call once, at start-up.
void add_notification_action(GtkApplication* application, App& app);
// Shows the notification under the id; a later one under the same id replaces it.  The title and
// body are text, shown as given whether or not the server reads markup.  False when it could not
// be handed over (no session bus).
bool send_notification(GtkApplication* application, NotificationServer& server,
                       const std::string& id, const std::string& title, const std::string& body);

}  // namespace tallowmere::gtk
