#include "platform/gtk/menus.h"

#include <cctype>
#include <string>
#include <vector>

#include "menu/menu_actions.h"
#include "menu/menu_model.h"

namespace tallowmere::gtk {

namespace {

std::string accelerator(std::string_view text) {
    const auto shortcut = parse_shortcut(text);
    if (!shortcut) return {};
    guint keyval = 0;
    if (shortcut->key.size() == 1) {
        const auto c = static_cast<unsigned char>(shortcut->key[0]);
        keyval = gdk_unicode_to_keyval(static_cast<guint32>(std::tolower(c)));
    } else {
        keyval = gdk_keyval_from_name(shortcut->key.c_str());
    }
    if (keyval == 0 || keyval == GDK_KEY_VoidSymbol) return {};
    auto modifiers = static_cast<GdkModifierType>(0);
    if (shortcut->primary) modifiers = static_cast<GdkModifierType>(modifiers | GDK_CONTROL_MASK);
    if (shortcut->shift) modifiers = static_cast<GdkModifierType>(modifiers | GDK_SHIFT_MASK);
    if (shortcut->alt) modifiers = static_cast<GdkModifierType>(modifiers | GDK_ALT_MASK);
    gchar* name = gtk_accelerator_name(keyval, modifiers);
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

const char* standard_action(StandardItem item) {
    switch (item) {
        case StandardItem::about:
            return "app.about";
        case StandardItem::quit:
            return "app.quit";
        case StandardItem::close_window:
            return "win.close";
        case StandardItem::undo:
            return "win.undo";
        case StandardItem::redo:
            return "win.redo";
        case StandardItem::cut:
            return "win.cut";
        case StandardItem::copy:
            return "win.copy";
        case StandardItem::paste:
            return "win.paste";
        case StandardItem::select_all:
            return "win.select-all";
        case StandardItem::full_screen:
            return "win.full-screen";
        case StandardItem::minimize:
            return "win.minimize";
        case StandardItem::zoom:
            return "win.zoom";
    }
    return "";
}

struct OwnAction {
    App* app;
    std::string id;
};

void on_own_item(GSimpleAction*, GVariant*, gpointer data) {
    auto& own = *static_cast<OwnAction*>(data);
    handle_menu_event(*own.app, own.id);
}

void delete_own_action(gpointer data, GClosure*) {
    delete static_cast<OwnAction*>(data);
}

void on_about(GSimpleAction*, GVariant*, gpointer application) {
    const AboutInfo about = about_info();
    GtkWindow* parent = gtk_application_get_active_window(GTK_APPLICATION(application));
    GtkWidget* dialog = gtk_about_dialog_new();
    auto* box = GTK_ABOUT_DIALOG(dialog);
    gtk_about_dialog_set_program_name(box, about.name.c_str());
    gtk_about_dialog_set_version(box, about.version.c_str());
    gtk_about_dialog_set_copyright(box, about.copyright.c_str());
    gtk_about_dialog_set_website(box, about.website.c_str());
    gtk_about_dialog_set_website_label(box, about.website_label.c_str());
    // The app's icon where it is installed; GTK shows a broken image for a name it lacks.
    const char* icon = g_application_get_application_id(G_APPLICATION(application));
    GdkDisplay* display = gtk_widget_get_display(dialog);
    if (icon != nullptr && gtk_icon_theme_has_icon(gtk_icon_theme_get_for_display(display), icon)) {
        gtk_about_dialog_set_logo_icon_name(box, icon);
    }
    if (parent != nullptr) gtk_window_set_transient_for(GTK_WINDOW(dialog), parent);
    gtk_window_set_hide_on_close(GTK_WINDOW(dialog), FALSE);
    gtk_window_present(GTK_WINDOW(dialog));
}

void add_application_action(GtkApplication* application, const char* name, GCallback callback,
                            gpointer data, GClosureNotify destroy = nullptr) {
    GSimpleAction* action = g_simple_action_new(name, nullptr);
    g_signal_connect_data(action, "activate", callback, data, destroy,
                          static_cast<GConnectFlags>(0));
    g_action_map_add_action(G_ACTION_MAP(application), G_ACTION(action));
    g_object_unref(action);
}

GMenuItem* menu_item(std::string_view label, const std::string& action) {
    return g_menu_item_new(std::string(label).c_str(), action.c_str());
}

// Separators in a GMenu are the borders between sections.
GMenu* build_menu(GtkApplication* application, App& app, const Menu& menu) {
    GMenu* result = g_menu_new();
    GMenu* section = g_menu_new();
    auto close_section = [&] {
        g_menu_append_section(result, nullptr, G_MENU_MODEL(section));
        g_object_unref(section);
        section = g_menu_new();
    };
    for (const auto& entry : menu.entries) {
        switch (entry.kind) {
            case MenuEntry::Kind::separator:
                close_section();
                break;
            case MenuEntry::Kind::own: {
                const std::string action = "app." + std::string(entry.own.id);
                if (!g_action_map_lookup_action(G_ACTION_MAP(application),
                                                std::string(entry.own.id).c_str())) {
                    add_application_action(
                        application, std::string(entry.own.id).c_str(), G_CALLBACK(on_own_item),
                        new OwnAction{&app, std::string(entry.own.id)}, delete_own_action);
                }
                set_accelerators(application, action, entry.own.shortcuts);
                GMenuItem* item = menu_item(entry.own.label, action);
                g_menu_append_item(section, item);
                g_object_unref(item);
                break;
            }
            case MenuEntry::Kind::standard: {
                const std::string action = standard_action(entry.standard.item);
                GMenuItem* item = menu_item(entry.standard.label, action);
                if (entry.standard.shortcut) {
                    if (entry.standard.key_left_to_page) {
                        // Shown beside the item; the key itself stays with the web view.
                        const std::string shown = accelerator(*entry.standard.shortcut);
                        g_menu_item_set_attribute(item, "accel", "s", shown.c_str());
                    } else {
                        set_accelerators(application, action,
                                         {std::string(*entry.standard.shortcut)});
                    }
                }
                g_menu_append_item(section, item);
                g_object_unref(item);
                break;
            }
        }
    }
    g_menu_append_section(result, nullptr, G_MENU_MODEL(section));
    g_object_unref(section);
    return result;
}

WindowHandle& handle_of(gpointer data) {
    return *static_cast<WindowHandle*>(data);
}

void editing_command(gpointer data, const char* command) {
    auto& handle = handle_of(data);
    if (handle.web_view != nullptr)
        webkit_web_view_execute_editing_command(handle.web_view, command);
}

struct WindowAction {
    const char* name;
    void (*activate)(GSimpleAction*, GVariant*, gpointer);
};

const WindowAction window_actions[] = {
    {"close", [](GSimpleAction*, GVariant*, gpointer d) { gtk_window_close(handle_of(d).window); }},
    {"minimize",
     [](GSimpleAction*, GVariant*, gpointer d) { gtk_window_minimize(handle_of(d).window); }},
    {"zoom",
     [](GSimpleAction*, GVariant*, gpointer d) {
         GtkWindow* window = handle_of(d).window;
         if (gtk_window_is_maximized(window)) {
             gtk_window_unmaximize(window);
         } else {
             gtk_window_maximize(window);
         }
     }},
    {"full-screen",
     [](GSimpleAction*, GVariant*, gpointer d) {
         GtkWindow* window = handle_of(d).window;
         if (gtk_window_is_fullscreen(window)) {
             gtk_window_unfullscreen(window);
         } else {
             gtk_window_fullscreen(window);
         }
     }},
    {"undo", [](GSimpleAction*, GVariant*,
                gpointer d) { editing_command(d, WEBKIT_EDITING_COMMAND_UNDO); }},
    {"redo", [](GSimpleAction*, GVariant*,
                gpointer d) { editing_command(d, WEBKIT_EDITING_COMMAND_REDO); }},
    {"cut",
     [](GSimpleAction*, GVariant*, gpointer d) { editing_command(d, WEBKIT_EDITING_COMMAND_CUT); }},
    {"copy", [](GSimpleAction*, GVariant*,
                gpointer d) { editing_command(d, WEBKIT_EDITING_COMMAND_COPY); }},
    {"paste", [](GSimpleAction*, GVariant*,
                 gpointer d) { editing_command(d, WEBKIT_EDITING_COMMAND_PASTE); }},
    {"select-all", [](GSimpleAction*, GVariant*,
                      gpointer d) { editing_command(d, WEBKIT_EDITING_COMMAND_SELECT_ALL); }},
    {"open-menu",
     [](GSimpleAction*, GVariant*, gpointer d) {
         auto& handle = handle_of(d);
         if (handle.menu_button != nullptr && gtk_widget_is_visible(handle.menu_button)) {
             gtk_menu_button_popup(GTK_MENU_BUTTON(handle.menu_button));
         }
     }},
};

}  // namespace

GMenuModel* install_menus(GtkApplication* application, App& app) {
    add_application_action(application, "about", G_CALLBACK(on_about), application);
    GMenu* bar = g_menu_new();
    for (const auto& menu : menu_bar()) {
        GMenu* submenu = build_menu(application, app, menu);
        g_menu_append_submenu(bar, std::string(menu.title).c_str(), G_MENU_MODEL(submenu));
        g_object_unref(submenu);
    }
    // GTK's own key for a window's menus; taken before the page sees it, as every shortcut of
    // the shell is.
    set_accelerators(application, "win.open-menu", {"F10"});
    return G_MENU_MODEL(bar);
}

GtkWidget* new_menu_button(GMenuModel* menus) {
    GtkWidget* button = gtk_menu_button_new();
    gtk_menu_button_set_icon_name(GTK_MENU_BUTTON(button), "open-menu-symbolic");
    gtk_menu_button_set_primary(GTK_MENU_BUTTON(button), TRUE);
    gtk_widget_set_tooltip_text(button, "Menu");
    gtk_widget_set_focus_on_click(button, FALSE);
    // Submenus open beside their item, as in a menu bar, rather than in place of the list.
    GtkWidget* popover = gtk_popover_menu_new_from_model_full(menus, GTK_POPOVER_MENU_NESTED);
    gtk_popover_set_has_arrow(GTK_POPOVER(popover), FALSE);
    gtk_menu_button_set_popover(GTK_MENU_BUTTON(button), popover);
    return button;
}

void add_window_menu_actions(WindowHandle& handle) {
    GSimpleActionGroup* group = g_simple_action_group_new();
    for (const auto& spec : window_actions) {
        GSimpleAction* action = g_simple_action_new(spec.name, nullptr);
        g_signal_connect(action, "activate", G_CALLBACK(spec.activate), &handle);
        g_action_map_add_action(G_ACTION_MAP(group), G_ACTION(action));
        g_object_unref(action);
    }
    gtk_widget_insert_action_group(GTK_WIDGET(handle.window), "win", G_ACTION_GROUP(group));
    g_object_unref(group);
}

}  // namespace tallowmere::gtk
