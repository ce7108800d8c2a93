// Desktop notifications (GNotification: the freedesktop notification server, GTK's own
// notification server, or the portal inside Flatpak).
#pragma once

#include <gtk/gtk.h>

#include <optional>
#include <string>
#include <vector>

#include "app/app.h"

namespace tallowmere::gtk {

// What the platform learns about the desktop's notification server, once it has answered.
struct NotificationServer {
    // Whether it reads a notification's body as markup; nothing until it has said.
    std::optional<bool> reads_markup;
};

// The application actions every notification of the app runs when clicked, and when one of its
// buttons is chosen; they tell the core.  Call once, at start-up.
void add_notification_action(GtkApplication* application, App& app);
// Shows the notification under the id, with its buttons; a later one under the same id replaces
// it.  The title and body are text, shown as given whether or not the server reads markup.
// False when it could not be handed over (no session bus).
bool send_notification(GtkApplication* application, NotificationServer& server,
                       const std::string& id, const std::string& title, const std::string& body,
                       const std::vector<NotificationButton>& buttons);

}  // namespace tallowmere::gtk
