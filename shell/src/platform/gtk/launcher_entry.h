// The count on the app's launcher icon, through the LauncherEntry interface that docks and
// panels listen to on the session bus (com.canonical.Unity.LauncherEntry).
#pragma once

#include <gio/gio.h>

#include <cstdint>
#include <optional>

namespace tallowmere::gtk {

class LauncherEntry {
public:
    LauncherEntry() = default;
    ~LauncherEntry();
    LauncherEntry(const LauncherEntry&) = delete;
    LauncherEntry& operator=(const LauncherEntry&) = delete;

    // Exports the entry on the app's session-bus connection, which stays open for as long as
    // the app runs, so that a dock started later can ask for the count; null (no bus): the
    // count goes nowhere.
    void attach(GDBusConnection* connection);
    // Shows the count, or removes it.
    void set_count(std::optional<std::int64_t> count);
    // What Update and Query carry: the count and whether it shows (a floating reference).
    GVariant* properties() const;

private:
    GDBusConnection* connection_ = nullptr;
    guint registration_ = 0;
    std::optional<std::int64_t> count_;
};

}  // namespace tallowmere::gtk
