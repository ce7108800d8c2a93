// The status icon's menu, exported in the layout panels read (com.canonical.dbusmenu): a root
// whose children are the icon's items, ids 1 to n in order; a click on one hands its action to
// the core.
#pragma once

#include <gio/gio.h>

#include <string>
#include <string_view>
#include <vector>

#include "app/app.h"
#include "platform/gtk/desktop/dbus_object.h"

namespace tallowmere::gtk {

class DBusMenu {
public:
    explicit DBusMenu(App& app);
    DBusMenu(const DBusMenu&) = delete;
    DBusMenu& operator=(const DBusMenu&) = delete;

    // Shows these items; once exported, a change of them raises the layout's revision and tells
    // the host.
    void show(const std::vector<StatusIcon::Item>& items);
    bool export_on(GDBusConnection* connection, std::string_view path);

    // The interface's properties (floating), null for a name it does not have.
    GVariant* property(const char* name) const;

private:
    void get_layout(GVariant* parameters, GDBusMethodInvocation* invocation);
    void get_group_properties(GVariant* parameters, GDBusMethodInvocation* invocation);
    void get_property(GVariant* parameters, GDBusMethodInvocation* invocation);
    void event(GVariant* parameters, GDBusMethodInvocation* invocation);
    void event_group(GVariant* parameters, GDBusMethodInvocation* invocation);
    void about_to_show(GVariant* parameters, GDBusMethodInvocation* invocation);
    void about_to_show_group(GVariant* parameters, GDBusMethodInvocation* invocation);

    // The root is 0, the items 1 to n.
    bool has_item(int id) const;
    GVariant* layout(int id, int depth, GVariant* names) const;
    GVariant* item_properties(int id, GVariant* names) const;
    // The action a clicked item stands for, added to chosen; other events choose nothing.
    void choose(int id, const char* event, std::vector<std::string>& chosen) const;
    // Hands the chosen actions to the core, after the answer: Quit ends the main loop, and the
    // host should not wait on it.
    void run(const std::vector<std::string>& chosen);

    static const DBusMethod<DBusMenu> methods_[7];
    App& app_;
    std::vector<StatusIcon::Item> items_;
    guint32 revision_ = 1;  // the layout's, raised on every change of the items
    DBusObject<DBusMenu> object_;
};

}  // namespace tallowmere::gtk
