#include "platform/gtk/desktop/status_notifier_registration.h"

#include "platform/gtk/desktop/bus_names.h"

namespace tallowmere::gtk {

namespace {

// The watcher's name on the bus is its interface's name too.
constexpr const char* watcher_name = status_notifier_watcher.name;
constexpr char watcher_path[] = "/StatusNotifierWatcher";

StatusNotifierRegistration& self(gpointer data) {
    return *static_cast<StatusNotifierRegistration*>(data);
}

bool cancelled(const GError* error) {
    return g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED);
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

StatusNotifierRegistration::~StatusNotifierRegistration() {
    if (cancellable_ != nullptr) {
        g_cancellable_cancel(cancellable_);
        g_object_unref(cancellable_);
    }
    if (watch_ != 0) g_bus_unwatch_name(watch_);
    if (connection_ != nullptr) {
        if (host_signal_ != 0) g_dbus_connection_signal_unsubscribe(connection_, host_signal_);
        g_object_unref(connection_);
    }
}

void StatusNotifierRegistration::start(GDBusConnection* connection) {
    connection_ = G_DBUS_CONNECTION(g_object_ref(connection));
    // A watcher that starts later is found too; its signal tells of a host that comes after it.
    host_signal_ = g_dbus_connection_signal_subscribe(
        connection_, watcher_name, watcher_name, "StatusNotifierHostRegistered", watcher_path,
        nullptr, G_DBUS_SIGNAL_FLAGS_NONE, on_host_registered, this, nullptr);
    watch_ =
        g_bus_watch_name_on_connection(connection_, watcher_name, G_BUS_NAME_WATCHER_FLAGS_NONE,
                                       on_watcher_appeared, on_watcher_vanished, this, nullptr);
}

void StatusNotifierRegistration::watcher_appeared(const char* owner) {
    if (watcher_owner_ == owner) return;
    watcher_vanished();
    watcher_owner_ = owner;
    cancellable_ = g_cancellable_new();
    ask_for_host();
}

void StatusNotifierRegistration::watcher_vanished() {
    if (cancellable_ != nullptr) {
        g_cancellable_cancel(cancellable_);
        g_clear_object(&cancellable_);
    }
    watcher_owner_.clear();
    registered_with_.clear();
    host_ = false;
}

void StatusNotifierRegistration::ask_for_host() {
    g_dbus_connection_call(
        connection_, watcher_owner_.c_str(), watcher_path, "org.freedesktop.DBus.Properties", "Get",
        g_variant_new("(ss)", watcher_name, "IsStatusNotifierHostRegistered"),
        G_VARIANT_TYPE("(v)"), G_DBUS_CALL_FLAGS_NONE, -1, cancellable_, on_host_answer, this);
}

void StatusNotifierRegistration::host_registered() {
    if (watcher_owner_.empty()) return;
    host_ = true;
    register_item();
}

void StatusNotifierRegistration::host_answered(bool registered) {
    if (!registered) return;
    host_ = true;
    register_item();
}

void StatusNotifierRegistration::register_item() {
    if (watcher_owner_.empty() || registered_with_ == watcher_owner_) return;
    // Set before the answer, so that the host's signal and the property's answer arriving
    // together register the item once.
    registered_with_ = watcher_owner_;
    const char* unique_name = g_dbus_connection_get_unique_name(connection_);
    g_dbus_connection_call(connection_, watcher_owner_.c_str(), watcher_path, watcher_name,
                           "RegisterStatusNotifierItem", g_variant_new("(s)", unique_name), nullptr,
                           G_DBUS_CALL_FLAGS_NONE, -1, cancellable_, on_registered, this);
}

void StatusNotifierRegistration::registration_refused() {
    // The next host to register tries again.
    registered_with_.clear();
}

}  // namespace tallowmere::gtk
