#include "platform/gtk/desktop/status_notifier.h"

#include <string>
#include <utility>

namespace tallowmere::gtk {

namespace {

// The menu's object, beside the item's.
std::string menu_path() {
    return std::string(status_notifier_item_path) + "/Menu";
}

}  // namespace

StatusNotifier::~StatusNotifier() {
    g_clear_object(&connection_);
}

void StatusNotifier::attach(GDBusConnection* connection, App& app) {
    if (connection == nullptr || connection_ != nullptr) return;
    connection_ = G_DBUS_CONNECTION(g_object_ref(connection));
    item_.emplace(app, menu_path());
    menu_.emplace(app);
    if (waiting_) show(*std::exchange(waiting_, std::nullopt));
}

void StatusNotifier::show(const StatusIcon& icon) {
    if (connection_ == nullptr) {
        waiting_ = icon;
        return;
    }
    const bool first = !item_->showing();
    item_->show(icon);
    menu_->show(icon.menu);
    if (first) export_objects();
}

void StatusNotifier::export_objects() {
    const bool item = item_->export_on(connection_);
    const bool menu = menu_->export_on(connection_, menu_path());
    if (item && menu) registration_.start(connection_);
}

}  // namespace tallowmere::gtk
