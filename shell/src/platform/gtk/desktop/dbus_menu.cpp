#include "platform/gtk/desktop/dbus_menu.h"

#include "desktop/status_icon.h"
#include "gtk_assets.h"

namespace tallowmere::gtk {

namespace {

// The dbusmenu layout version this menu follows.
constexpr guint32 menu_version = 3;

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

void return_unknown_item(GDBusMethodInvocation* invocation, int id) {
    g_dbus_method_invocation_return_error(invocation, G_DBUS_ERROR, G_DBUS_ERROR_INVALID_ARGS,
                                          "No menu item %d", id);
}

}  // namespace

const DBusMethod<DBusMenu> DBusMenu::methods_[] = {
    {"GetLayout", &DBusMenu::get_layout},
    {"GetGroupProperties", &DBusMenu::get_group_properties},
    {"GetProperty", &DBusMenu::get_property},
    {"Event", &DBusMenu::event},
    {"EventGroup", &DBusMenu::event_group},
    {"AboutToShow", &DBusMenu::about_to_show},
    {"AboutToShowGroup", &DBusMenu::about_to_show_group},
};

DBusMenu::DBusMenu(App& app) : app_(app), object_(*this, methods_) {}

void DBusMenu::show(const std::vector<StatusIcon::Item>& items) {
    if (items_ == items) return;
    items_ = items;
    if (!object_.attached()) return;
    ++revision_;
    object_.emit("LayoutUpdated", g_variant_new("(ui)", revision_, 0));
}

bool DBusMenu::export_on(GDBusConnection* connection, std::string_view path) {
    return object_.export_on(connection, path, embedded::dbus_menu_xml);
}

GVariant* DBusMenu::property(const char* name) const {
    const std::string_view property = name;
    if (property == "Version") return g_variant_new_uint32(menu_version);
    if (property == "TextDirection") return g_variant_new_string("ltr");
    if (property == "Status") return g_variant_new_string("normal");
    if (property == "IconThemePath") return g_variant_new_strv(nullptr, 0);
    return nullptr;
}

bool DBusMenu::has_item(int id) const {
    return id >= 0 && static_cast<std::size_t>(id) <= items_.size();
}

GVariant* DBusMenu::item_properties(int id, GVariant* names) const {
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
        const StatusIcon::Item& item = items_[static_cast<std::size_t>(id - 1)];
        add("type", g_variant_new_string("standard"));
        add("label", g_variant_new_string(menu_label(item.label).c_str()));
        add("enabled", g_variant_new_boolean(TRUE));
        add("visible", g_variant_new_boolean(TRUE));
        if (item.checked) {
            add("toggle-type", g_variant_new_string("checkmark"));
            add("toggle-state", g_variant_new_int32(*item.checked ? 1 : 0));
        }
    }
    return g_variant_builder_end(&builder);
}

GVariant* DBusMenu::layout(int id, int depth, GVariant* names) const {
    GVariantBuilder children;
    g_variant_builder_init(&children, G_VARIANT_TYPE("av"));
    // Items have no submenus; the root's children are the items, unless the depth is 0.
    if (id == 0 && depth != 0) {
        for (std::size_t i = 1; i <= items_.size(); ++i) {
            g_variant_builder_add(&children, "v",
                                  layout(static_cast<int>(i), depth < 0 ? -1 : depth - 1, names));
        }
    }
    return g_variant_new("(i@a{sv}av)", id, item_properties(id, names), &children);
}

void DBusMenu::get_layout(GVariant* parameters, GDBusMethodInvocation* invocation) {
    gint32 parent = 0;
    gint32 depth = -1;
    GVariant* names = nullptr;
    g_variant_get(parameters, "(ii@as)", &parent, &depth, &names);
    if (has_item(parent)) {
        g_dbus_method_invocation_return_value(
            invocation, g_variant_new("(u@(ia{sv}av))", revision_, layout(parent, depth, names)));
    } else {
        return_unknown_item(invocation, parent);
    }
    g_variant_unref(names);
}

void DBusMenu::get_group_properties(GVariant* parameters, GDBusMethodInvocation* invocation) {
    GVariant* ids = nullptr;
    GVariant* names = nullptr;
    g_variant_get(parameters, "(@ai@as)", &ids, &names);
    GVariantBuilder result;
    g_variant_builder_init(&result, G_VARIANT_TYPE("a(ia{sv})"));
    const std::size_t count = g_variant_n_children(ids);
    // No ids asks for every item.
    for (std::size_t i = 0; i < (count == 0 ? items_.size() + 1 : count); ++i) {
        gint32 id = static_cast<gint32>(i);
        if (count != 0) g_variant_get_child(ids, i, "i", &id);
        if (has_item(id)) {
            g_variant_builder_add(&result, "(i@a{sv})", id, item_properties(id, names));
        }
    }
    g_dbus_method_invocation_return_value(invocation, g_variant_new("(a(ia{sv}))", &result));
    g_variant_unref(ids);
    g_variant_unref(names);
}

void DBusMenu::get_property(GVariant* parameters, GDBusMethodInvocation* invocation) {
    gint32 id = 0;
    const char* property = nullptr;
    g_variant_get(parameters, "(i&s)", &id, &property);
    GVariant* value = nullptr;
    if (has_item(id)) {
        GVariant* all = g_variant_ref_sink(item_properties(id, nullptr));
        value = g_variant_lookup_value(all, property, nullptr);
        g_variant_unref(all);
    }
    if (value == nullptr) {
        g_dbus_method_invocation_return_error(invocation, G_DBUS_ERROR, G_DBUS_ERROR_INVALID_ARGS,
                                              "No property %s of %d", property, id);
        return;
    }
    g_dbus_method_invocation_return_value(invocation, g_variant_new("(v)", value));
    g_variant_unref(value);
}

void DBusMenu::choose(int id, const char* event, std::vector<std::string>& chosen) const {
    if (id > 0 && g_strcmp0(event, "clicked") == 0) {
        chosen.push_back(items_[static_cast<std::size_t>(id - 1)].action);
    }
}

void DBusMenu::run(const std::vector<std::string>& chosen) {
    for (const std::string& action : chosen) handle_status_menu_chosen(app_, action);
}

void DBusMenu::event(GVariant* parameters, GDBusMethodInvocation* invocation) {
    gint32 id = 0;
    const char* event = nullptr;
    g_variant_get(parameters, "(i&svu)", &id, &event, nullptr, nullptr);
    if (!has_item(id)) {
        return_unknown_item(invocation, id);
        return;
    }
    std::vector<std::string> chosen;
    choose(id, event, chosen);
    g_dbus_method_invocation_return_value(invocation, nullptr);
    run(chosen);
}

void DBusMenu::event_group(GVariant* parameters, GDBusMethodInvocation* invocation) {
    GVariantIter* events = nullptr;
    g_variant_get(parameters, "(a(isvu))", &events);
    GVariantBuilder errors;
    g_variant_builder_init(&errors, G_VARIANT_TYPE("ai"));
    std::vector<std::string> chosen;
    gint32 id = 0;
    const char* event = nullptr;
    while (g_variant_iter_next(events, "(i&svu)", &id, &event, nullptr, nullptr)) {
        if (has_item(id)) {
            choose(id, event, chosen);
        } else {
            g_variant_builder_add(&errors, "i", id);
        }
    }
    g_variant_iter_free(events);
    g_dbus_method_invocation_return_value(invocation, g_variant_new("(ai)", &errors));
    run(chosen);
}

void DBusMenu::about_to_show(GVariant*, GDBusMethodInvocation* invocation) {
    // The menu is always up to date: nothing to fetch before it opens.
    g_dbus_method_invocation_return_value(invocation, g_variant_new("(b)", FALSE));
}

void DBusMenu::about_to_show_group(GVariant*, GDBusMethodInvocation* invocation) {
    g_dbus_method_invocation_return_value(
        invocation, g_variant_new("(@ai@ai)", g_variant_new_array(G_VARIANT_TYPE_INT32, nullptr, 0),
                                  g_variant_new_array(G_VARIANT_TYPE_INT32, nullptr, 0)));
}

}  // namespace tallowmere::gtk
