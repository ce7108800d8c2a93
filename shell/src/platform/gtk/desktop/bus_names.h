// The well-known names on the session bus the shell reaches, each typed here once.  The Flatpak
// manifest grants the ones a sandboxed shell needs (tests/packaging checks the two against each
// other), so a name is added here, with what it takes from a sandbox, before any code uses it.
#pragma once

namespace tallowmere::gtk {

// What a name takes from a sandbox.
enum class BusAccess {
    talk,             // calls to it and its signals: --talk-name in the manifest
    own,              // the shell claims it: --own-name
    portal,           // a desktop portal: every sandbox reaches them
    outside_sandbox,  // only reached outside a sandbox, where nothing is filtered
};

struct BusName {
    const char* name;
    BusAccess access;
};

// The desktop portal: the light/dark preference; inside Flatpak, Open at Login (Background).
inline constexpr BusName desktop_portal{"org.freedesktop.portal.Desktop", BusAccess::portal};
// The panel's watcher of status icons, which the icon registers with.
inline constexpr BusName status_notifier_watcher{"org.kde.StatusNotifierWatcher", BusAccess::talk};
// The notification servers, asked how they read a notification's body.  Inside a sandbox GIO
// hands notifications to the portal instead, and they are not asked.
inline constexpr BusName notification_server{"org.freedesktop.Notifications",
                                             BusAccess::outside_sandbox};
inline constexpr BusName gtk_notification_server{"org.gtk.Notifications",
                                                 BusAccess::outside_sandbox};

}  // namespace tallowmere::gtk
