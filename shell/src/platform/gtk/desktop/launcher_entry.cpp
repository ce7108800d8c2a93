#include "platform/gtk/desktop/launcher_entry.h"

#include <string>

#include "build_settings.h"
#include "gtk_assets.h"

namespace tallowmere::gtk {

namespace {

// Docks match the entry to the app's desktop entry by this URI.
std::string app_uri() {
    return "application://" + std::string(settings::app_id) + ".desktop";
}

}  // namespace

const DBusMethod<LauncherEntry> LauncherEntry::methods_[] = {
    {"Query", &LauncherEntry::query},
};

LauncherEntry::LauncherEntry() : object_(*this, methods_) {}

void LauncherEntry::attach(GDBusConnection* connection) {
    if (connection == nullptr || object_.attached()) return;
    const std::string path = std::string(settings::dbus_path) + "/LauncherEntry";
    object_.export_on(connection, path, embedded::launcher_entry_xml);
}

void LauncherEntry::query(GVariant*, GDBusMethodInvocation* invocation) {
    g_dbus_method_invocation_return_value(
        invocation, g_variant_new("(s@a{sv})", app_uri().c_str(), properties()));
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
    object_.emit("Update", g_variant_new("(s@a{sv})", app_uri().c_str(), changed));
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
