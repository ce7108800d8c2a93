#include "platform/gtk/desktop/dbus_object.h"

namespace tallowmere::gtk {

DBusRegistration::~DBusRegistration() {
    if (id_ != 0) g_dbus_connection_unregister_object(connection_, id_);
    g_clear_object(&connection_);
}

bool DBusRegistration::add(GDBusConnection* connection, std::string_view path, std::string_view xml,
                           const GDBusInterfaceVTable& vtable, gpointer data) {
    const std::string text(xml);
    GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(text.c_str(), nullptr);
    if (node == nullptr || node->interfaces == nullptr || node->interfaces[0] == nullptr) {
        if (node != nullptr) g_dbus_node_info_unref(node);
        return false;
    }
    GDBusInterfaceInfo* interface = node->interfaces[0];
    // Kept even when the bus refuses the path: the signals still reach those who listen.
    connection_ = G_DBUS_CONNECTION(g_object_ref(connection));
    path_ = path;
    interface_ = interface->name;
    id_ = g_dbus_connection_register_object(connection, path_.c_str(), interface, &vtable, data,
                                            nullptr, nullptr);
    g_dbus_node_info_unref(node);
    return id_ != 0;
}

void DBusRegistration::emit(const char* signal, GVariant* parameters) const {
    if (connection_ == nullptr) {
        if (parameters != nullptr) g_variant_unref(g_variant_ref_sink(parameters));
        return;
    }
    g_dbus_connection_emit_signal(connection_, nullptr, path_.c_str(), interface_.c_str(), signal,
                                  parameters, nullptr);
}

void return_unknown_method(GDBusMethodInvocation* invocation, const char* method) {
    g_dbus_method_invocation_return_error(invocation, G_DBUS_ERROR, G_DBUS_ERROR_UNKNOWN_METHOD,
                                          "No method %s", method);
}

void set_unknown_property(GError** error, const char* property) {
    g_set_error(error, G_DBUS_ERROR, G_DBUS_ERROR_UNKNOWN_PROPERTY, "No property %s", property);
}

}  // namespace tallowmere::gtk
