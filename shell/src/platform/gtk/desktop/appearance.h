#pragma once

#include <gio/gio.h>

namespace tallowmere::gtk {

// Keeps GTK's gtk-application-prefer-dark-theme, from which the web views give pages their
// prefers-color-scheme, on what the desktop prefers: GTK's own setting, overruled by the
// settings portal's colour scheme where a portal runs on `session_bus` (null: no bus). Nothing
// here waits on the bus: the portal's answer, and its later changes, arrive on the main loop,
// and until then GTK's setting stands. Call once, after GTK is initialised; it follows the
// desktop for as long as the process runs.
void follow_desktop_appearance(GDBusConnection* session_bus);

}  // namespace tallowmere::gtk
