// The status icon's registration with the panel's watcher (org.kde.StatusNotifierWatcher): the
// item registers once the watcher says a host that shows items is there, and again with every
// watcher that comes later (the panel restarts, the extension is switched on).
#pragma once

#include <gio/gio.h>

#include <string>

namespace tallowmere::gtk {

class StatusNotifierRegistration {
public:
    StatusNotifierRegistration() = default;
    ~StatusNotifierRegistration();
    StatusNotifierRegistration(const StatusNotifierRegistration&) = delete;
    StatusNotifierRegistration& operator=(const StatusNotifierRegistration&) = delete;

    // Starts looking for a watcher, now and whenever one appears, and registers the connection's
    // item with it by the connection's bus name (status_notifier_item_path).  Call once.
    void start(GDBusConnection* connection);
    // Whether the watcher on the bus now has said that a host is registered with it.
    bool has_host() const { return !watcher_owner_.empty() && host_; }

    // For the D-Bus handlers.
    void watcher_appeared(const char* owner);
    void watcher_vanished();
    void host_registered();
    void host_answered(bool registered);
    void registration_refused();

private:
    void ask_for_host();
    void register_item();

    GDBusConnection* connection_ = nullptr;
    guint watch_ = 0;
    guint host_signal_ = 0;
    // Cancelled when the watcher goes away, so that its late answers are dropped.
    GCancellable* cancellable_ = nullptr;
    std::string watcher_owner_;    // the watcher's unique name; empty: none on the bus
    std::string registered_with_;  // the watcher the item is registered with
    bool host_ = false;            // the watcher has a host, as it said
};

}  // namespace tallowmere::gtk
