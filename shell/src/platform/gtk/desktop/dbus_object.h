// An object the shell exports on the session bus with one interface, which its introspection XML
// describes: each method call goes to the member function a table names for it, each property
// read to the owner's property(name), and the bus's own errors answer what neither knows.
#pragma once

#include <gio/gio.h>

#include <span>
#include <string>
#include <string_view>

namespace tallowmere::gtk {

// The member function of Owner that answers the interface's method of this name.
template <typename Owner>
struct DBusMethod {
    std::string_view name;
    void (Owner::*answer)(GVariant* parameters, GDBusMethodInvocation* invocation);
};

// The registration of one object: made once, undone when this goes.
class DBusRegistration {
public:
    DBusRegistration() = default;
    ~DBusRegistration();
    DBusRegistration(const DBusRegistration&) = delete;
    DBusRegistration& operator=(const DBusRegistration&) = delete;

    // Registers the XML's interface at the path; false when the XML or the bus refuses.  Call
    // once.
    bool add(GDBusConnection* connection, std::string_view path, std::string_view xml,
             const GDBusInterfaceVTable& vtable, gpointer data);
    // Emits a signal of the interface from the object's path; nothing before add.
    void emit(const char* signal, GVariant* parameters) const;
    // Whether add was called with a valid interface, whatever the bus answered.
    bool attached() const { return connection_ != nullptr; }

private:
    GDBusConnection* connection_ = nullptr;
    guint id_ = 0;
    std::string path_;
    std::string interface_;
};

void return_unknown_method(GDBusMethodInvocation* invocation, const char* method);
void set_unknown_property(GError** error, const char* property);

template <typename Owner>
class DBusObject {
public:
    DBusObject(Owner& owner, std::span<const DBusMethod<Owner>> methods)
        : owner_(owner), methods_(methods) {}

    bool export_on(GDBusConnection* connection, std::string_view path, std::string_view xml) {
        static const GDBusInterfaceVTable vtable = make_vtable();
        return registration_.add(connection, path, xml, vtable, this);
    }
    void emit(const char* signal, GVariant* parameters = nullptr) const {
        registration_.emit(signal, parameters);
    }
    bool attached() const { return registration_.attached(); }

private:
    // An interface without properties has nothing to read: the bus refuses every name.
    static GDBusInterfaceVTable make_vtable() {
        if constexpr (requires(const Owner& owner) { owner.property(""); }) {
            return {on_call, on_get, nullptr, {}};
        } else {
            return {on_call, nullptr, nullptr, {}};
        }
    }

    static void on_call(GDBusConnection*, const char*, const char*, const char*, const char* method,
                        GVariant* parameters, GDBusMethodInvocation* invocation, gpointer data) {
        auto& self = *static_cast<DBusObject*>(data);
        for (const DBusMethod<Owner>& entry : self.methods_) {
            if (entry.name == method) {
                (self.owner_.*entry.answer)(parameters, invocation);
                return;
            }
        }
        return_unknown_method(invocation, method);
    }

    static GVariant* on_get(GDBusConnection*, const char*, const char*, const char*,
                            const char* name, GError** error, gpointer data) {
        GVariant* value = static_cast<DBusObject*>(data)->owner_.property(name);
        if (value == nullptr) set_unknown_property(error, name);
        return value;
    }

    Owner& owner_;
    std::span<const DBusMethod<Owner>> methods_;
    DBusRegistration registration_;
};

}  // namespace tallowmere::gtk
