// The status icon as a StatusNotifierItem (org.kde.StatusNotifierItem): what a panel reads of it
// (its title, icon name, tooltip and where its menu is) and what a click on it does.
#pragma once

#include <gio/gio.h>

#include <optional>
#include <string>
#include <string_view>

#include "app/app.h"
#include "platform/gtk/desktop/dbus_object.h"

namespace tallowmere::gtk {

// Where a watcher looks for the item of a connection that registers by its bus name.
inline constexpr std::string_view status_notifier_item_path = "/StatusNotifierItem";

class StatusNotifierItem {
public:
    // menu_path: the object the host reads the item's menu from.
    StatusNotifierItem(App& app, std::string menu_path);
    StatusNotifierItem(const StatusNotifierItem&) = delete;
    StatusNotifierItem& operator=(const StatusNotifierItem&) = delete;

    // Shows this icon; once exported, tells the host what changed since the last.
    void show(const StatusIcon& icon);
    bool showing() const { return icon_.has_value(); }
    bool export_on(GDBusConnection* connection);

    // The interface's properties (floating), null for a name it does not have or before show.
    GVariant* property(const char* name) const;

private:
    void activate(GVariant* parameters, GDBusMethodInvocation* invocation);
    // The host shows the exported menu itself; a middle click and scrolling mean nothing here.
    void ignore(GVariant* parameters, GDBusMethodInvocation* invocation);

    static const DBusMethod<StatusNotifierItem> methods_[4];
    App& app_;
    std::string menu_path_;
    std::optional<StatusIcon> icon_;
    DBusObject<StatusNotifierItem> object_;
};

}  // namespace tallowmere::gtk
