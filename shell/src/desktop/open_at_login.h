// Open at Login: whether the desktop starts the app when the user logs in, hidden (the main
// window built and loading but not shown; the status icon and notifications at work).  Off
// unless the user turns it on.  The desktop holds the truth, not the shell's own files: the
// entry named after the app in the user's autostart folder, which the user may also remove or
// turn off by other means.  Inside a sandbox the desktop's Background portal writes that entry.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "app/app.h"

namespace tallowmere {

// The command-line option (without its dashes) of a start at login: the main window stays
// hidden until a launch, the status icon or a link brings it forward.
inline constexpr std::string_view hidden_start_option = "hidden";
// What the option's line in --help says.
inline constexpr std::string_view hidden_start_option_description =
    "Start without showing the window (as at login)";
// The action of the menu items that switch it (a check item; a choice turns it over).
inline constexpr std::string_view open_at_login_action = "open-at-login";
inline constexpr std::string_view open_at_login_label = "Open at Login";

// The entry's file name in the autostart folder: the app's id, as the desktop's own tools and
// the Background portal name it.
std::string autostart_file_name();

// Why the app asks the Background portal to start it at login: the desktop shows it to the user
// when it asks for their consent.
std::string background_reason();

// The entry that starts the executable hidden; nothing for a path a desktop entry cannot carry
// (not UTF-8, or with control characters).
std::optional<std::string> autostart_entry(const std::filesystem::path& executable);

// Whether an entry's text starts the app at login: it does when it has a [Desktop Entry] group
// and that group does not say Hidden=true or X-GNOME-Autostart-enabled=false (how desktops turn an
// entry off; booleans read as GLib's key files read them).
bool entry_starts_at_login(std::string_view entry);

// What the desktop says now (the entry is read each time).
bool open_at_login(App& app);

// Writes the entry, or removes it, and shows the status icon's menu again; a failure is said
// on stderr and leaves things as they were.  Returns what the desktop says afterwards (in a
// sandbox the portal answers later, and the entry changes then).
bool set_open_at_login(App& app, bool on);

// The user chose the item: turns it over.
void toggle_open_at_login(App& app);

// The entry changed outside the shell (or the portal wrote it): the status icon's menu shows
// it again.  Returns what the desktop says now.
bool handle_autostart_changed(App& app);

}  // namespace tallowmere
