// The app's status icon on the session bus: a StatusNotifierItem (status_notifier_item.h) with
// its menu in the dbusmenu layout (dbus_menu.h), registered with the panel's watcher
// (status_notifier_registration.h).  GTK 4 has no tray of its own; KDE's panel, and GNOME's with
// the AppIndicator extension, show such items once their watcher says a host is there.
#pragma once

#include <gio/gio.h>

#include <optional>

#include "app/app.h"
#include "platform/gtk/desktop/dbus_menu.h"
#include "platform/gtk/desktop/status_notifier_item.h"
#include "platform/gtk/desktop/status_notifier_registration.h"

namespace tallowmere::gtk {

class StatusNotifier {
public:
    StatusNotifier() = default;
    ~StatusNotifier();
    StatusNotifier(const StatusNotifier&) = delete;
    StatusNotifier& operator=(const StatusNotifier&) = delete;

    // The app's session-bus connection, which stays open for as long as the app runs, and the
    // App that clicks and menu choices go to; a null connection (no bus): nothing ever shows.
    void attach(GDBusConnection* connection, App& app);
    // The first call exports the item and starts looking for a watcher, now and whenever one
    // appears; later ones tell the host what changed.
    void show(const StatusIcon& icon);
    // Whether a panel that shows items is there now, as the watcher said; false before the
    // first show.
    bool has_host() const { return registration_.has_host(); }

private:
    void export_objects();

    GDBusConnection* connection_ = nullptr;
    std::optional<StatusIcon> waiting_;  // shown before the connection came
    // Declared in this order so that the registration stops before the objects go.
    std::optional<StatusNotifierItem> item_;
    std::optional<DBusMenu> menu_;
    StatusNotifierRegistration registration_;
};

}  // namespace tallowmere::gtk
