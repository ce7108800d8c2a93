#include "platform/gtk/desktop/status_notifier_item.h"

#include <utility>

#include "desktop/status_icon.h"
#include "gtk_assets.h"

namespace tallowmere::gtk {

namespace {

GVariant* no_pixmaps() {
    return g_variant_new_array(G_VARIANT_TYPE("(iiay)"), nullptr, 0);
}

}  // namespace

const DBusMethod<StatusNotifierItem> StatusNotifierItem::methods_[] = {
    {"Activate", &StatusNotifierItem::activate},
    {"SecondaryActivate", &StatusNotifierItem::ignore},
    {"ContextMenu", &StatusNotifierItem::ignore},
    {"Scroll", &StatusNotifierItem::ignore},
};

StatusNotifierItem::StatusNotifierItem(App& app, std::string menu_path)
    : app_(app), menu_path_(std::move(menu_path)), object_(*this, methods_) {}

void StatusNotifierItem::show(const StatusIcon& icon) {
    const std::optional<StatusIcon> before = std::exchange(icon_, icon);
    if (!before || !object_.attached()) return;
    const bool new_title = before->title != icon.title;
    const bool new_icon = before->icon_name != icon.icon_name;
    if (new_title) object_.emit("NewTitle");
    if (new_icon) object_.emit("NewIcon");
    if (new_title || new_icon || before->tooltip != icon.tooltip) object_.emit("NewToolTip");
}

bool StatusNotifierItem::export_on(GDBusConnection* connection) {
    return object_.export_on(connection, status_notifier_item_path,
                             embedded::status_notifier_item_xml);
}

void StatusNotifierItem::activate(GVariant*, GDBusMethodInvocation* invocation) {
    g_dbus_method_invocation_return_value(invocation, nullptr);
    handle_status_icon_activated(app_);
}

void StatusNotifierItem::ignore(GVariant*, GDBusMethodInvocation* invocation) {
    g_dbus_method_invocation_return_value(invocation, nullptr);
}

GVariant* StatusNotifierItem::property(const char* name) const {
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
    if (property == "Menu") return g_variant_new_object_path(menu_path_.c_str());
    return nullptr;
}

}  // namespace tallowmere::gtk
