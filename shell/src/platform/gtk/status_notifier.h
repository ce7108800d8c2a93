// The app's status icon, as a StatusNotifierItem (org.kde.StatusNotifierItem) with its menu
// exported in the layout panels read (com.canonical.dbusmenu), on the session bus.  GTK 4 has
// no tray of its own; KDE's panel, and GNOME's with the AppIndicator extension, show such items
// once their watcher (org.kde.StatusNotifierWatcher) says a host is there.
#pragma once

#include <gio/gio.h>

#include <optional>
#include <string>

#include "app/app.h"
#include "app/platform.h"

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

    // For the D-Bus handlers.
    GVariant* item_property(const char* name) const;
    GVariant* menu_property(const char* name) const;
    void item_method(const char* method, GDBusMethodInvocation* invocation);
    void menu_method(const char* method, GVariant* parameters, GDBusMethodInvocation* invocation);
    void watcher_appeared(const char* owner);
    void watcher_vanished();
    void host_registered();
    void host_answered(bool registered);
    void registration_refused();

private:
    void export_objects();
    void ask_for_host();
    void register_item();
    GVariant* layout(int id, int depth, GVariant* names) const;
    GVariant* item_properties(int id, GVariant* names) const;
    bool has_item(int id) const;
    void emit_item_signal(const char* signal, GVariant* parameters = nullptr);

    GDBusConnection* connection_ = nullptr;
    App* app_ = nullptr;
    std::optional<StatusIcon> icon_;
    guint item_registration_ = 0;
    guint menu_registration_ = 0;
    guint watch_ = 0;
    guint host_signal_ = 0;
    // Cancelled when the watcher goes away, so that its late answers are dropped.
    GCancellable* cancellable_ = nullptr;
    std::string watcher_owner_;    // the watcher's unique name; empty: none on the bus
    std::string registered_with_;  // the watcher the item is registered with
    guint32 revision_ = 1;         // the menu layout's, raised on every change of the menu
};

}  // namespace tallowmere::gtk
