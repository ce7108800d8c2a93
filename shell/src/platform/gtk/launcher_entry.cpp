#include "platform/gtk/launcher_entry.h"

#include <string>

#include "build_settings.h"

namespace tallowmere::gtk {

namespace {

constexpr char entry_interface[] = "com.canonical.Unity.LauncherEntry";
constexpr char entry_path[] = "/com/tallowmere/desktop/LauncherEntry";

// Update is the signal docks listen to; Query lets a dock that starts later catch up.
constexpr char entry_xml[] = R"xml(<node>
  <interface name="com.canonical.Unity.LauncherEntry">
    <signal name="Update">
      <arg type="s" name="app_uri"/>
      <arg type="a{sv}" name="properties"/>
    </signal>
    <method name="Query">
      <arg type="s" name="app_uri" direction="out"/>
      <arg type="a{sv}" name="properties" direction="out"/>
    </method>
  </interface>
</node>)xml";

// Docks match the entry to the app's desktop entry by this URI.
std::string app_uri() {
    return "application://" + std::string(settings::app_id) + ".desktop";
}

void on_method_call(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* method,
                    GVariant*, GDBusMethodInvocation* invocation, gpointer data) {
    if (g_strcmp0(method, "Query") != 0) {
        g_dbus_method_invocation_return_error(invocation, G_DBUS_ERROR, G_DBUS_ERROR_UNKNOWN_METHOD,
                                              "No method %s", method);
        return;
    }
    GVariant* properties = static_cast<LauncherEntry*>(data)->properties();
    g_dbus_method_invocation_return_value(
        invocation, g_variant_new("(s@a{sv})", app_uri().c_str(), properties));
}

}  // namespace

LauncherEntry::~LauncherEntry() {
    if (registration_ != 0) g_dbus_connection_unregister_object(connection_, registration_);
    g_clear_object(&connection_);
}

void LauncherEntry::attach(GDBusConnection* connection) {
    if (connection == nullptr || connection_ != nullptr) return;
    connection_ = G_DBUS_CONNECTION(g_object_ref(connection));
    GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(entry_xml, nullptr);
    static const GDBusInterfaceVTable vtable = {on_method_call, nullptr, nullptr, {}};
    registration_ = g_dbus_connection_register_object(
        connection_, entry_path, g_dbus_node_info_lookup_interface(node, entry_interface), &vtable,
        this, nullptr, nullptr);
    g_dbus_node_info_unref(node);
}

void LauncherEntry::add_count(GVariantBuilder& builder) const {
    g_variant_builder_add(&builder, "{sv}", "count", g_variant_new_int64(count_.value_or(0)));
    g_variant_builder_add(&builder, "{sv}", "count-visible",
                          g_variant_new_boolean(count_.has_value()));
}

void LauncherEntry::add_progress(GVariantBuilder& builder) const {
    g_variant_builder_add(&builder, "{sv}", "progress",
                          g_variant_new_double(progress_.value_or(0.0)));
    g_variant_builder_add(&builder, "{sv}", "progress-visible",
                          g_variant_new_boolean(progress_.has_value()));
}

GVariant* LauncherEntry::properties() const {
    GVariantBuilder builder;
    g_variant_builder_init(&builder, G_VARIANT_TYPE_VARDICT);
    add_count(builder);
    add_progress(builder);
    return g_variant_builder_end(&builder);
}

void LauncherEntry::update(GVariant* changed) {
    if (connection_ == nullptr) {
        g_variant_unref(g_variant_ref_sink(changed));
        return;
    }
    g_dbus_connection_emit_signal(connection_, nullptr, entry_path, entry_interface, "Update",
                                  g_variant_new("(s@a{sv})", app_uri().c_str(), changed), nullptr);
}

void LauncherEntry::set_count(std::optional<std::int64_t> count) {
    count_ = count;
    GVariantBuilder builder;
    g_variant_builder_init(&builder, G_VARIANT_TYPE_VARDICT);
    add_count(builder);
    update(g_variant_builder_end(&builder));
}

void LauncherEntry::set_progress(std::optional<double> progress) {
    progress_ = progress;
    GVariantBuilder builder;
    g_variant_builder_init(&builder, G_VARIANT_TYPE_VARDICT);
    add_progress(builder);
    update(g_variant_builder_end(&builder));
}

}  // namespace tallowmere::gtk
