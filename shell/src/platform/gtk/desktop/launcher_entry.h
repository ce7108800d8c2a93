// The count on the app's launcher icon, through the LauncherEntry interface that docks and
// panels listen to on the session bus (com.canonical.Unity.LauncherEntry).
#pragma once

#include <gio/gio.h>

#include <cstdint>
#include <optional>

#include "platform/gtk/desktop/dbus_object.h"

namespace tallowmere::gtk {

class LauncherEntry {
public:
    LauncherEntry();
    LauncherEntry(const LauncherEntry&) = delete;
    LauncherEntry& operator=(const LauncherEntry&) = delete;

    // Exports the entry on the app's session-bus connection, which stays open for as long as
    // the app runs, so that a dock started later can ask for the count; null (no bus): the
    // count goes nowhere.
    void attach(GDBusConnection* connection);
    // Shows the count, or removes it.
    void set_count(std::optional<std::int64_t> count);
    // Shows the progress bar at 0 to 1, or removes it.
    void set_progress(std::optional<double> progress);
    // What Query gives: every property (a floating reference).
    GVariant* properties() const;

private:
    // Update carries only what changed, as docks merge it into what they know.
    void update(GVariant* changed);
    void add_count(GVariantBuilder& builder) const;
    void add_progress(GVariantBuilder& builder) const;
    void query(GVariant* parameters, GDBusMethodInvocation* invocation);

    static const DBusMethod<LauncherEntry> methods_[1];
    DBusObject<LauncherEntry> object_;
    std::optional<std::int64_t> count_;
    std::optional<double> progress_;
};

}  // namespace tallowmere::gtk
