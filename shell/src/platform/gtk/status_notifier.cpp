#include "platform/gtk/status_notifier.h"

#include <string_view>
#include <utility>
#include <vector>

#include "desktop/status_icon.h"

namespace tallowmere::gtk {

namespace {

constexpr char watcher_name[] = "org.kde.StatusNotifierWatcher";
constexpr char watcher_path[] = "/StatusNotifierWatcher";
constexpr char item_interface[] = "org.kde.StatusNotifierItem";
constexpr char item_path[] = "/StatusNotifierItem";
constexpr char menu_interface[] = "com.canonical.dbusmenu";
constexpr char menu_path[] = "/StatusNotifierItem/Menu";

constexpr char item_xml[] = R"xml(<node>
  <interface name="org.kde.StatusNotifierItem">
    <property name="Category" type="s" access="read"/>
    <property name="Id" type="s" access="read"/>
    <property name="Title" type="s" access="read"/>
    <property name="Status" type="s" access="read"/>
    <property name="WindowId" type="i" access="read"/>
    <property name="IconThemePath" type="s" access="read"/>
    <property name="IconName" type="s" access="read"/>
    <property name="IconPixmap" type="a(iiay)" access="read"/>
    <property name="OverlayIconName" type="s" access="read"/>
    <property name="OverlayIconPixmap" type="a(iiay)" access="read"/>
    <property name="AttentionIconName" type="s" access="read"/>
    <property name="AttentionIconPixmap" type="a(iiay)" access="read"/>
    <property name="AttentionMovieName" type="s" access="read"/>
    <property name="ToolTip" type="(sa(iiay)ss)" access="read"/>
    <property name="ItemIsMenu" type="b" access="read"/>
    <property name="Menu" type="o" access="read"/>
    <method name="ContextMenu">
      <arg name="x" type="i" direction="in"/>
      <arg name="y" type="i" direction="in"/>
    </method>
    <method name="Activate">
      <arg name="x" type="i" direction="in"/>
      <arg name="y" type="i" direction="in"/>
    </method>
    <method name="SecondaryActivate">
      <arg name="x" type="i" direction="in"/>
      <arg name="y" type="i" direction="in"/>
    </method>
    <method name="Scroll">
      <arg name="delta" type="i" direction="in"/>
      <arg name="orientation" type="s" direction="in"/>
    </method>
    <signal name="NewTitle"/>
    <signal name="NewIcon"/>
    <signal name="NewAttentionIcon"/>
    <signal name="NewOverlayIcon"/>
    <signal name="NewToolTip"/>
    <signal name="NewStatus">
      <arg name="status" type="s"/>
    </signal>
  </interface>
</node>)xml";

constexpr char menu_xml[] = R"xml(<node>
  <interface name="com.canonical.dbusmenu">
    <property name="Version" type="u" access="read"/>
    <property name="TextDirection" type="s" access="read"/>
    <property name="Status" type="s" access="read"/>
    <property name="IconThemePath" type="as" access="read"/>
    <method name="GetLayout">
      <arg name="parentId" type="i" direction="in"/>
      <arg name="recursionDepth" type="i" direction="in"/>
      <arg name="propertyNames" type="as" direction="in"/>
      <arg name="revision" type="u" direction="out"/>
      <arg name="layout" type="(ia{sv}av)" direction="out"/>
    </method>
    <method name="GetGroupProperties">
      <arg name="ids" type="ai" direction="in"/>
      <arg name="propertyNames" type="as" direction="in"/>
      <arg name="properties" type="a(ia{sv})" direction="out"/>
    </method>
    <method name="GetProperty">
      <arg name="id" type="i" direction="in"/>
      <arg name="name" type="s" direction="in"/>
      <arg name="value" type="v" direction="out"/>
    </method>
    <method name="Event">
      <arg name="id" type="i" direction="in"/>
      <arg name="eventId" type="s" direction="in"/>
      <arg name="data" type="v" direction="in"/>
      <arg name="timestamp" type="u" direction="in"/>
    </method>
    <method name="EventGroup">
      <arg name="events" type="a(isvu)" direction="in"/>
      <arg name="idErrors" type="ai" direction="out"/>
    </method>
    <method name="AboutToShow">
      <arg name="id" type="i" direction="in"/>
      <arg name="needUpdate" type="b" direction="out"/>
    </method>
    <method name="AboutToShowGroup">
      <arg name="ids" type="ai" direction="in"/>
      <arg name="updatesNeeded" type="ai" direction="out"/>
      <arg name="idErrors" type="ai" direction="out"/>
    </method>
    <signal name="ItemsPropertiesUpdated">
      <arg name="updatedProps" type="a(ia{sv})"/>
      <arg name="removedProps" type="a(ias)"/>
    </signal>
    <signal name="LayoutUpdated">
      <arg name="revision" type="u"/>
      <arg name="parent" type="i"/>
    </signal>
    <signal name="ItemActivationRequested">
      <arg name="id" type="i"/>
      <arg name="timestamp" type="u"/>
    </signal>
  </interface>
</node>)xml";

// The dbusmenu layout version these objects follow.
constexpr guint32 menu_version = 3;

StatusNotifier& self(gpointer data) {
    return *static_cast<StatusNotifier*>(data);
}

bool cancelled(const GError* error) {
    return g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED);
}

// dbusmenu reads "_" as the mark of a mnemonic; a label's own underscores are doubled.
std::string menu_label(const std::string& label) {
    std::string escaped;
    for (char c : label) {
        escaped += c;
        if (c == '_') escaped += '_';
    }
    return escaped;
}

// Whether a property is among those asked for; an empty list asks for every one.
bool wanted(GVariant* names, const char* name) {
    if (names == nullptr || g_variant_n_children(names) == 0) return true;
    GVariantIter iter;
    g_variant_iter_init(&iter, names);
    const char* candidate = nullptr;
    while (g_variant_iter_next(&iter, "&s", &candidate)) {
        if (g_strcmp0(candidate, name) == 0) return true;
    }
    return false;
}

GVariant* no_pixmaps() {
    return g_variant_new_array(G_VARIANT_TYPE("(iiay)"), nullptr, 0);
}

void on_item_call(GDBusConnection*, const char*, const char*, const char*, const char* method,
                  GVariant*, GDBusMethodInvocation* invocation, gpointer data) {
    self(data).item_method(method, invocation);
}

GVariant* on_item_get(GDBusConnection*, const char*, const char*, const char*, const char* name,
                      GError** error, gpointer data) {
    GVariant* value = self(data).item_property(name);
    if (value == nullptr) {
        g_set_error(error, G_DBUS_ERROR, G_DBUS_ERROR_UNKNOWN_PROPERTY, "No property %s", name);
    }
    return value;
}

void on_menu_call(GDBusConnection*, const char*, const char*, const char*, const char* method,
                  GVariant* parameters, GDBusMethodInvocation* invocation, gpointer data) {
    self(data).menu_method(method, parameters, invocation);
}

GVariant* on_menu_get(GDBusConnection*, const char*, const char*, const char*, const char* name,
                      GError** error, gpointer data) {
    GVariant* value = self(data).menu_property(name);
    if (value == nullptr) {
        g_set_error(error, G_DBUS_ERROR, G_DBUS_ERROR_UNKNOWN_PROPERTY, "No property %s", name);
    }
    return value;
}

void on_watcher_appeared(GDBusConnection*, const char*, const char* owner, gpointer data) {
    self(data).watcher_appeared(owner);
}

void on_watcher_vanished(GDBusConnection*, const char*, gpointer data) {
    self(data).watcher_vanished();
}

void on_host_registered(GDBusConnection*, const char*, const char*, const char*, const char*,
                        GVariant*, gpointer data) {
    self(data).host_registered();
}

void on_host_answer(GObject* source, GAsyncResult* result, gpointer data) {
    GError* error = nullptr;
    GVariant* reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, &error);
    if (reply == nullptr) {
        // A watcher without the property counts as one without a host: its signal may still
        // say that one came.
        const bool stop = cancelled(error);
        g_error_free(error);
        if (!stop) self(data).host_answered(false);
        return;
    }
    GVariant* value = nullptr;
    g_variant_get(reply, "(v)", &value);
    const bool registered =
        g_variant_is_of_type(value, G_VARIANT_TYPE_BOOLEAN) && g_variant_get_boolean(value);
    g_variant_unref(value);
    g_variant_unref(reply);
    self(data).host_answered(registered);
}

void on_registered(GObject* source, GAsyncResult* result, gpointer data) {
    GError* error = nullptr;
    GVariant* reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, &error);
    if (reply == nullptr) {
        const bool stop = cancelled(error);
        g_error_free(error);
        if (!stop) self(data).registration_refused();
        return;
    }
    g_variant_unref(reply);
}

}  // namespace

StatusNotifier::~StatusNotifier() {
    if (cancellable_ != nullptr) {
        g_cancellable_cancel(cancellable_);
        g_object_unref(cancellable_);
    }
    if (watch_ != 0) g_bus_unwatch_name(watch_);
    if (connection_ != nullptr) {
        if (host_signal_ != 0) g_dbus_connection_signal_unsubscribe(connection_, host_signal_);
        if (item_registration_ != 0) {
            g_dbus_connection_unregister_object(connection_, item_registration_);
        }
        if (menu_registration_ != 0) {
            g_dbus_connection_unregister_object(connection_, menu_registration_);
        }
        g_object_unref(connection_);
    }
}

void StatusNotifier::attach(GDBusConnection* connection, App& app) {
    if (connection == nullptr || connection_ != nullptr) return;
    connection_ = G_DBUS_CONNECTION(g_object_ref(connection));
    app_ = &app;
    if (icon_) export_objects();
}

void StatusNotifier::show(const StatusIcon& icon) {
    const std::optional<StatusIcon> before = std::exchange(icon_, icon);
    if (connection_ == nullptr) return;
    if (!before) {
        export_objects();
        return;
    }
    const bool new_title = before->title != icon.title;
    const bool new_icon = before->icon_name != icon.icon_name;
    if (new_title) emit_item_signal("NewTitle");
    if (new_icon) emit_item_signal("NewIcon");
    if (new_title || new_icon || before->tooltip != icon.tooltip) emit_item_signal("NewToolTip");
    bool same_menu = before->menu.size() == icon.menu.size();
    for (std::size_t i = 0; same_menu && i < icon.menu.size(); ++i) {
        same_menu = before->menu[i].action == icon.menu[i].action &&
                    before->menu[i].label == icon.menu[i].label;
    }
    if (!same_menu) {
        ++revision_;
        g_dbus_connection_emit_signal(connection_, nullptr, menu_path, menu_interface,
                                      "LayoutUpdated", g_variant_new("(ui)", revision_, 0),
                                      nullptr);
    }
}

void StatusNotifier::export_objects() {
    static const GDBusInterfaceVTable item_vtable = {on_item_call, on_item_get, nullptr, {}};
    static const GDBusInterfaceVTable menu_vtable = {on_menu_call, on_menu_get, nullptr, {}};
    GDBusNodeInfo* item_node = g_dbus_node_info_new_for_xml(item_xml, nullptr);
    GDBusNodeInfo* menu_node = g_dbus_node_info_new_for_xml(menu_xml, nullptr);
    item_registration_ = g_dbus_connection_register_object(
        connection_, item_path, g_dbus_node_info_lookup_interface(item_node, item_interface),
        &item_vtable, this, nullptr, nullptr);
    menu_registration_ = g_dbus_connection_register_object(
        connection_, menu_path, g_dbus_node_info_lookup_interface(menu_node, menu_interface),
        &menu_vtable, this, nullptr, nullptr);
    g_dbus_node_info_unref(item_node);
    g_dbus_node_info_unref(menu_node);
    if (item_registration_ == 0 || menu_registration_ == 0) return;

    // A watcher that starts later (the panel restarts, the extension is switched on) is found
    // too; its signal tells of a host that comes after it.
    host_signal_ = g_dbus_connection_signal_subscribe(
        connection_, watcher_name, watcher_name, "StatusNotifierHostRegistered", watcher_path,
        nullptr, G_DBUS_SIGNAL_FLAGS_NONE, on_host_registered, this, nullptr);
    watch_ =
        g_bus_watch_name_on_connection(connection_, watcher_name, G_BUS_NAME_WATCHER_FLAGS_NONE,
                                       on_watcher_appeared, on_watcher_vanished, this, nullptr);
}

void StatusNotifier::watcher_appeared(const char* owner) {
    if (watcher_owner_ == owner) return;
    watcher_vanished();
    watcher_owner_ = owner;
    cancellable_ = g_cancellable_new();
    ask_for_host();
}

void StatusNotifier::watcher_vanished() {
    if (cancellable_ != nullptr) {
        g_cancellable_cancel(cancellable_);
        g_clear_object(&cancellable_);
    }
    watcher_owner_.clear();
    registered_with_.clear();
}

void StatusNotifier::ask_for_host() {
    g_dbus_connection_call(
        connection_, watcher_owner_.c_str(), watcher_path, "org.freedesktop.DBus.Properties", "Get",
        g_variant_new("(ss)", watcher_name, "IsStatusNotifierHostRegistered"),
        G_VARIANT_TYPE("(v)"), G_DBUS_CALL_FLAGS_NONE, -1, cancellable_, on_host_answer, this);
}

void StatusNotifier::host_registered() {
    if (!watcher_owner_.empty()) register_item();
}

void StatusNotifier::host_answered(bool registered) {
    if (registered) register_item();
}

void StatusNotifier::register_item() {
    if (watcher_owner_.empty() || registered_with_ == watcher_owner_) return;
    // Set before the answer, so that the host's signal and the property's answer arriving
    // together register the item once.
    registered_with_ = watcher_owner_;
    const char* unique_name = g_dbus_connection_get_unique_name(connection_);
    g_dbus_connection_call(connection_, watcher_owner_.c_str(), watcher_path, watcher_name,
                           "RegisterStatusNotifierItem", g_variant_new("(s)", unique_name), nullptr,
                           G_DBUS_CALL_FLAGS_NONE, -1, cancellable_, on_registered, this);
}

void StatusNotifier::registration_refused() {
    // The next host to register tries again.
    registered_with_.clear();
}

bool StatusNotifier::has_item(int id) const {
    return icon_ && id >= 0 && static_cast<std::size_t>(id) <= icon_->menu.size();
}

GVariant* StatusNotifier::item_properties(int id, GVariant* names) const {
    GVariantBuilder builder;
    g_variant_builder_init(&builder, G_VARIANT_TYPE_VARDICT);
    auto add = [&](const char* name, GVariant* value) {
        if (wanted(names, name)) {
            g_variant_builder_add(&builder, "{sv}", name, value);
        } else {
            g_variant_unref(g_variant_ref_sink(value));
        }
    };
    if (id == 0) {
        add("children-display", g_variant_new_string("submenu"));
    } else {
        const StatusIcon::Item& item = icon_->menu[static_cast<std::size_t>(id - 1)];
        add("type", g_variant_new_string("standard"));
        add("label", g_variant_new_string(menu_label(item.label).c_str()));
        add("enabled", g_variant_new_boolean(TRUE));
        add("visible", g_variant_new_boolean(TRUE));
    }
    return g_variant_builder_end(&builder);
}

GVariant* StatusNotifier::layout(int id, int depth, GVariant* names) const {
    GVariantBuilder children;
    g_variant_builder_init(&children, G_VARIANT_TYPE("av"));
    // Items have no submenus; the root's children are the items, unless the depth is 0.
    if (id == 0 && depth != 0) {
        for (std::size_t i = 1; i <= icon_->menu.size(); ++i) {
            g_variant_builder_add(&children, "v",
                                  layout(static_cast<int>(i), depth < 0 ? -1 : depth - 1, names));
        }
    }
    return g_variant_new("(i@a{sv}av)", id, item_properties(id, names), &children);
}

void StatusNotifier::menu_method(const char* method, GVariant* parameters,
                                 GDBusMethodInvocation* invocation) {
    const std::string_view name = method;
    std::vector<std::string> chosen;
    auto choose = [&](int id, const char* event) {
        if (id > 0 && g_strcmp0(event, "clicked") == 0) {
            chosen.push_back(icon_->menu[static_cast<std::size_t>(id - 1)].action);
        }
    };
    auto unknown_item = [&](int id) {
        g_dbus_method_invocation_return_error(invocation, G_DBUS_ERROR, G_DBUS_ERROR_INVALID_ARGS,
                                              "No menu item %d", id);
    };

    if (name == "GetLayout") {
        gint32 parent = 0;
        gint32 depth = -1;
        GVariant* names = nullptr;
        g_variant_get(parameters, "(ii@as)", &parent, &depth, &names);
        if (has_item(parent)) {
            g_dbus_method_invocation_return_value(
                invocation,
                g_variant_new("(u@(ia{sv}av))", revision_, layout(parent, depth, names)));
        } else {
            unknown_item(parent);
        }
        g_variant_unref(names);
    } else if (name == "GetGroupProperties") {
        GVariant* ids = nullptr;
        GVariant* names = nullptr;
        g_variant_get(parameters, "(@ai@as)", &ids, &names);
        GVariantBuilder result;
        g_variant_builder_init(&result, G_VARIANT_TYPE("a(ia{sv})"));
        const std::size_t count = g_variant_n_children(ids);
        const std::size_t items = icon_ ? icon_->menu.size() : 0;
        // No ids asks for every item.
        for (std::size_t i = 0; i < (count == 0 ? items + 1 : count); ++i) {
            gint32 id = static_cast<gint32>(i);
            if (count != 0) g_variant_get_child(ids, i, "i", &id);
            if (has_item(id)) {
                g_variant_builder_add(&result, "(i@a{sv})", id, item_properties(id, names));
            }
        }
        g_dbus_method_invocation_return_value(invocation, g_variant_new("(a(ia{sv}))", &result));
        g_variant_unref(ids);
        g_variant_unref(names);
    } else if (name == "GetProperty") {
        gint32 id = 0;
        const char* property = nullptr;
        g_variant_get(parameters, "(i&s)", &id, &property);
        GVariant* value = nullptr;
        if (has_item(id)) {
            GVariant* all = g_variant_ref_sink(item_properties(id, nullptr));
            value = g_variant_lookup_value(all, property, nullptr);
            g_variant_unref(all);
        }
        if (value != nullptr) {
            g_dbus_method_invocation_return_value(invocation, g_variant_new("(v)", value));
            g_variant_unref(value);
        } else {
            g_dbus_method_invocation_return_error(invocation, G_DBUS_ERROR,
                                                  G_DBUS_ERROR_INVALID_ARGS, "No property %s of %d",
                                                  property, id);
        }
    } else if (name == "Event") {
        gint32 id = 0;
        const char* event = nullptr;
        g_variant_get(parameters, "(i&svu)", &id, &event, nullptr, nullptr);
        if (!has_item(id)) {
            unknown_item(id);
            return;
        }
        choose(id, event);
        g_dbus_method_invocation_return_value(invocation, nullptr);
    } else if (name == "EventGroup") {
        GVariantIter* events = nullptr;
        g_variant_get(parameters, "(a(isvu))", &events);
        GVariantBuilder errors;
        g_variant_builder_init(&errors, G_VARIANT_TYPE("ai"));
        gint32 id = 0;
        const char* event = nullptr;
        while (g_variant_iter_next(events, "(i&svu)", &id, &event, nullptr, nullptr)) {
            if (has_item(id)) {
                choose(id, event);
            } else {
                g_variant_builder_add(&errors, "i", id);
            }
        }
        g_variant_iter_free(events);
        g_dbus_method_invocation_return_value(invocation, g_variant_new("(ai)", &errors));
    } else if (name == "AboutToShow") {
        // The menu is always up to date: nothing to fetch before it opens.
        g_dbus_method_invocation_return_value(invocation, g_variant_new("(b)", FALSE));
    } else if (name == "AboutToShowGroup") {
        g_dbus_method_invocation_return_value(
            invocation,
            g_variant_new("(@ai@ai)", g_variant_new_array(G_VARIANT_TYPE_INT32, nullptr, 0),
                          g_variant_new_array(G_VARIANT_TYPE_INT32, nullptr, 0)));
    } else {
        g_dbus_method_invocation_return_error(invocation, G_DBUS_ERROR, G_DBUS_ERROR_UNKNOWN_METHOD,
                                              "No method %s", method);
    }
    // After the answer: Quit ends the main loop, and the host should not wait on it.
    for (const std::string& action : chosen) handle_status_menu_chosen(*app_, action);
}

GVariant* StatusNotifier::menu_property(const char* name) const {
    const std::string_view property = name;
    if (property == "Version") return g_variant_new_uint32(menu_version);
    if (property == "TextDirection") return g_variant_new_string("ltr");
    if (property == "Status") return g_variant_new_string("normal");
    if (property == "IconThemePath") return g_variant_new_strv(nullptr, 0);
    return nullptr;
}

void StatusNotifier::item_method(const char* method, GDBusMethodInvocation* invocation) {
    const std::string_view name = method;
    if (name != "Activate" && name != "SecondaryActivate" && name != "ContextMenu" &&
        name != "Scroll") {
        g_dbus_method_invocation_return_error(invocation, G_DBUS_ERROR, G_DBUS_ERROR_UNKNOWN_METHOD,
                                              "No method %s", method);
        return;
    }
    g_dbus_method_invocation_return_value(invocation, nullptr);
    // The host shows the exported menu itself; a middle click and scrolling mean nothing here.
    if (name == "Activate") handle_status_icon_activated(*app_);
}

GVariant* StatusNotifier::item_property(const char* name) const {
    if (!icon_) return nullptr;
    const std::string_view property = name;
    if (property == "Category") return g_variant_new_string("ApplicationStatus");
    if (property == "Id") return g_variant_new_string(icon_->id.c_str());
    if (property == "Title") return g_variant_new_string(icon_->title.c_str());
    if (property == "Status") return g_variant_new_string("Active");
    if (property == "WindowId") return g_variant_new_int32(0);
    if (property == "IconThemePath") return g_variant_new_string("");
    if (property == "IconName") return g_variant_new_string(icon_->icon_name.c_str());
    if (property == "OverlayIconName" || property == "AttentionIconName" ||
        property == "AttentionMovieName") {
        return g_variant_new_string("");
    }
    if (property == "IconPixmap" || property == "OverlayIconPixmap" ||
        property == "AttentionIconPixmap") {
        return no_pixmaps();
    }
    if (property == "ToolTip") {
        return g_variant_new("(s@a(iiay)ss)", icon_->icon_name.c_str(), no_pixmaps(),
                             icon_->title.c_str(), icon_->tooltip.c_str());
    }
    if (property == "ItemIsMenu") return g_variant_new_boolean(FALSE);
    if (property == "Menu") return g_variant_new_object_path(menu_path);
    return nullptr;
}

void StatusNotifier::emit_item_signal(const char* signal, GVariant* parameters) {
    g_dbus_connection_emit_signal(connection_, nullptr, item_path, item_interface, signal,
                                  parameters, nullptr);
}

}  // namespace tallowmere::gtk
