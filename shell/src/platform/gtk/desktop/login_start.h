// Open at Login on this desktop: the application's stateful "open-at-login" action (the menus'
// check item, and on the session bus with the other application actions, so the desktop and
// scripts can switch it), kept in the state of the entry in the autostart folder, which is
// watched; the entry's file itself; and inside Flatpak the Background portal's request.
#pragma once

#include <gtk/gtk.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "app/app.h"

namespace tallowmere::gtk {

// Adds the action, in the state the entry has now, and watches the entry.  Added before the
// menus, whose item then uses it.
void add_open_at_login_action(GtkApplication* application, App& app);

// $XDG_CONFIG_HOME/autostart; inside Flatpak the desktop's own (the host's configuration
// folder, which the sandbox may read).
std::optional<std::filesystem::path> autostart_folder();
// Asks the Background portal to start the command at login, or no longer; its answer is
// the entry it writes.
void request_background(GApplication* application, bool autostart,
                        const std::vector<std::string>& command_line);

}  // namespace tallowmere::gtk
