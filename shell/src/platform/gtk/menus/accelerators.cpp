#include "platform/gtk/menus/accelerators.h"

#include <cctype>

#include "menu/menu_model.h"

namespace tallowmere::gtk {

namespace {

// A printable key is named by its lower-case character, as GTK names the key that types it.
guint keyval_of(const std::string& key) {
    if (key.size() == 1) {
        const auto c = static_cast<unsigned char>(key[0]);
        return gdk_unicode_to_keyval(static_cast<guint32>(std::tolower(c)));
    }
    return gdk_keyval_from_name(key.c_str());
}

GdkModifierType modifiers_of(const Shortcut& shortcut) {
    auto modifiers = static_cast<GdkModifierType>(0);
    if (shortcut.primary) modifiers = static_cast<GdkModifierType>(modifiers | GDK_CONTROL_MASK);
    if (shortcut.shift) modifiers = static_cast<GdkModifierType>(modifiers | GDK_SHIFT_MASK);
    if (shortcut.alt) modifiers = static_cast<GdkModifierType>(modifiers | GDK_ALT_MASK);
    return modifiers;
}

}  // namespace

std::string accelerator(std::string_view text) {
    const auto shortcut = parse_shortcut(text);
    if (!shortcut) return {};
    const guint keyval = keyval_of(shortcut->key);
    if (keyval == 0 || keyval == GDK_KEY_VoidSymbol) return {};
    gchar* name = gtk_accelerator_name(keyval, modifiers_of(*shortcut));
    std::string result = name;
    g_free(name);
    return result;
}

void set_accelerators(GtkApplication* application, const std::string& action,
                      const std::vector<std::string>& shortcuts) {
    std::vector<std::string> names;
    for (const auto& shortcut : shortcuts) {
        if (auto name = accelerator(shortcut); !name.empty()) names.push_back(std::move(name));
    }
    std::vector<const char*> accels;
    for (const auto& name : names) accels.push_back(name.c_str());
    accels.push_back(nullptr);
    gtk_application_set_accels_for_action(application, action.c_str(), accels.data());
}

void add_page_first_shortcuts(GtkWindow* window) {
    GtkEventController* controller = gtk_shortcut_controller_new();
    gtk_event_controller_set_propagation_phase(controller, GTK_PHASE_BUBBLE);
    for (const auto& item : own_items()) {
        if (!item.page_first) continue;
        const std::string action = "app." + std::string(item.id);
        for (const auto& text : item.shortcuts) {
            const std::string name = accelerator(text);
            if (name.empty()) continue;
            gtk_shortcut_controller_add_shortcut(
                GTK_SHORTCUT_CONTROLLER(controller),
                gtk_shortcut_new(gtk_shortcut_trigger_parse_string(name.c_str()),
                                 gtk_named_action_new(action.c_str())));
        }
    }
    gtk_widget_add_controller(GTK_WIDGET(window), controller);
}

}  // namespace tallowmere::gtk
