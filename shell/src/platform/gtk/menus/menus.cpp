#include "platform/gtk/menus/menus.h"

#include <memory>
#include <string>

#include "menu/menu_actions.h"
#include "menu/menu_model.h"
#include "platform/gtk/menus/about_box.h"
#include "platform/gtk/menus/accelerators.h"
#include "windows/control_names.h"

namespace tallowmere::gtk {

namespace {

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
        case StandardItem::maximize:
            return "win.maximize";
        case StandardItem::restore:
            return "win.restore";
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

// One action per item, however often the item appears in the menus.
void add_own_action(GtkApplication* application, App& app, const std::string& id) {
    if (g_action_map_lookup_action(G_ACTION_MAP(application), id.c_str())) return;
    GSimpleAction* action = g_simple_action_new(id.c_str(), nullptr);
    g_signal_connect_data(action, "activate", G_CALLBACK(on_own_item), new OwnAction{&app, id},
                          delete_own_action, GConnectFlags{});
    g_action_map_add_action(G_ACTION_MAP(application), G_ACTION(action));
    g_object_unref(action);
}

void append_item(GMenu* section, GMenuItem* item) {
    g_menu_append_item(section, item);
    g_object_unref(item);
}

GMenuItem* menu_item(std::string_view label, const std::string& action) {
    return g_menu_item_new(std::string(label).c_str(), action.c_str());
}

void append_own(GtkApplication* application, App& app, GMenu* section, const OwnItem& own) {
    const std::string id(own.id);
    add_own_action(application, app, id);
    const std::string action = "app." + id;
    GMenuItem* item = menu_item(own.label, action);
    if (own.page_first && !own.shortcuts.empty()) {
        // Shown beside the item; the window's own shortcuts take the key after the page.
        const std::string shown = accelerator(own.shortcuts.front());
        g_menu_item_set_attribute(item, "accel", "s", shown.c_str());
    } else {
        set_accelerators(application, action, own.shortcuts);
    }
    append_item(section, item);
}

void append_standard(GtkApplication* application, GMenu* section, const StandardEntry& entry) {
    const std::string action = standard_action(entry.item);
    GMenuItem* item = menu_item(entry.label, action);
    if (entry.shortcut && entry.key_left_to_page) {
        // Shown beside the item; the key itself stays with the web view.
        const std::string shown = accelerator(*entry.shortcut);
        g_menu_item_set_attribute(item, "accel", "s", shown.c_str());
    } else if (entry.shortcut) {
        set_accelerators(application, action, {std::string(*entry.shortcut)});
    }
    // Each window enables the one of the two that applies to it; the other leaves the menu.
    if (entry.item == StandardItem::maximize || entry.item == StandardItem::restore)
        g_menu_item_set_attribute(item, "hidden-when", "s", "action-disabled");
    append_item(section, item);
}

// Separators in a GMenu are the borders between sections.
GMenu* build_menu(GtkApplication* application, App& app, const Menu& menu) {
    GMenu* result = g_menu_new();
    GMenu* section = g_menu_new();
    auto close_section = [&] {
        g_menu_append_section(result, nullptr, G_MENU_MODEL(section));
        g_object_unref(section);
    };
    for (const auto& entry : menu.entries) {
        switch (entry.kind) {
            case MenuEntry::Kind::separator:
                close_section();
                section = g_menu_new();
                break;
            case MenuEntry::Kind::own:
                append_own(application, app, section, entry.own);
                break;
            case MenuEntry::Kind::standard:
                append_standard(application, section, entry.standard);
                break;
        }
    }
    close_section();
    return result;
}

bool is_menu_item(GtkWidget* widget) {
    switch (gtk_accessible_get_accessible_role(GTK_ACCESSIBLE(widget))) {
        case GTK_ACCESSIBLE_ROLE_MENU_ITEM:
        case GTK_ACCESSIBLE_ROLE_MENU_ITEM_CHECKBOX:
        case GTK_ACCESSIBLE_ROLE_MENU_ITEM_RADIO:
            return true;
        default:
            return false;
    }
}

// GTK 4.18 makes an item's label a presentation node yet still names the item by it, so a screen
// reader met blank items. Each item is named by its text alone: the relation goes, or GTK 4.8
// would read the text twice. Submenus are popovers inside their items, which the walk reaches.
void name_menu_items(GtkWidget* widget) {
    for (GtkWidget* child = gtk_widget_get_first_child(widget); child != nullptr;
         child = gtk_widget_get_next_sibling(child)) {
        if (is_menu_item(child) &&
            g_object_class_find_property(G_OBJECT_GET_CLASS(child), "text") != nullptr) {
            gchar* text = nullptr;
            g_object_get(child, "text", &text, nullptr);
            if (text != nullptr && *text != '\0') {
                gtk_accessible_reset_relation(GTK_ACCESSIBLE(child),
                                              GTK_ACCESSIBLE_RELATION_LABELLED_BY);
                gtk_accessible_update_property(GTK_ACCESSIBLE(child), GTK_ACCESSIBLE_PROPERTY_LABEL,
                                               text, -1);
            }
            g_free(text);
        }
        name_menu_items(child);
    }
}

// Left and Escape in a submenu close that submenu alone and put the focus back on the item
// that opened it. The menu above does that itself when the focus moves left out of its open
// submenu, but the submenu's popdown takes that menu along (its cascade-popdown), which is
// held off meanwhile.
gboolean on_submenu_key(GtkEventControllerKey* controller, guint keyval, guint, GdkModifierType,
                        gpointer) {
    if (keyval != GDK_KEY_Left && keyval != GDK_KEY_KP_Left && keyval != GDK_KEY_Escape)
        return FALSE;
    GtkWidget* submenu = gtk_event_controller_get_widget(GTK_EVENT_CONTROLLER(controller));
    GtkWidget* item = gtk_widget_get_parent(submenu);
    GtkWidget* menu =
        item != nullptr ? gtk_widget_get_ancestor(item, GTK_TYPE_POPOVER_MENU) : nullptr;
    if (menu == nullptr) return FALSE;
    gtk_popover_set_cascade_popdown(GTK_POPOVER(menu), FALSE);
    gtk_widget_child_focus(menu, GTK_DIR_LEFT);
    gtk_popover_set_cascade_popdown(GTK_POPOVER(menu), TRUE);
    return TRUE;
}

void on_menu_mapped(GtkWidget* menu, gpointer);

// The menus' items come and go after the menus are built: the window's actions reach them only
// once the button is in a window, and an item hidden while its action is off (Maximize or
// Restore) is made anew each time it comes back. So every popover that opens names its items
// again, and a submenu it holds that was made since gets its keys. A key in a submenu starts
// from its own popover, never passing through the menu above it.
void prepare_menus(GtkWidget* widget) {
    name_menu_items(widget);
    for (GtkWidget* child = gtk_widget_get_first_child(widget); child != nullptr;
         child = gtk_widget_get_next_sibling(child)) {
        if (GTK_IS_POPOVER_MENU(child) &&
            g_object_get_data(G_OBJECT(child), "tm-keys") == nullptr) {
            g_object_set_data(G_OBJECT(child), "tm-keys", child);
            GtkEventController* keys = gtk_event_controller_key_new();
            gtk_event_controller_set_propagation_phase(keys, GTK_PHASE_CAPTURE);
            g_signal_connect(keys, "key-pressed", G_CALLBACK(on_submenu_key), nullptr);
            gtk_widget_add_controller(child, keys);
            g_signal_connect(child, "map", G_CALLBACK(on_menu_mapped), nullptr);
        }
        prepare_menus(child);
    }
}

void on_menu_mapped(GtkWidget* menu, gpointer) {
    prepare_menus(menu);
}

struct Closing {
    GtkWidget* button;
    GtkWidget* page;
};

// Only where the focus stayed with the menus or their button: a click elsewhere has put it
// where the user wanted it.
void hand_focus_to_page(const Closing& closing) {
    GtkRoot* root = gtk_widget_get_root(closing.button);
    if (root == nullptr) return;
    GtkWidget* focus = gtk_root_get_focus(root);
    if (focus == nullptr || focus == closing.button ||
        gtk_widget_is_ancestor(focus, closing.button))
        gtk_widget_grab_focus(closing.page);
}

void drop_closing(gpointer data, GClosure*) {
    std::unique_ptr<Closing> closing(static_cast<Closing*>(data));
    g_object_unref(closing->button);
}

void on_window_active(GtkWindow* window, GParamSpec*, gpointer data) {
    if (!gtk_window_is_active(window)) return;
    hand_focus_to_page(*static_cast<Closing*>(data));
    g_signal_handlers_disconnect_by_func(window, reinterpret_cast<gpointer>(on_window_active),
                                         data);
}

// After the popover is gone. An item that opened another window (Help) may have made this one
// inactive by then; the web view, handed the focus in an inactive window, would take its window
// for the active one and the page would go on believing it has the keyboard. So the page waits
// for the user to come back.
gboolean give_focus_back(gpointer data) {
    auto* closing = static_cast<Closing*>(data);
    GtkRoot* root = gtk_widget_get_root(closing->button);
    if (GTK_IS_WINDOW(root) && !gtk_window_is_active(GTK_WINDOW(root))) {
        g_signal_connect_data(root, "notify::is-active", G_CALLBACK(on_window_active), closing,
                              drop_closing, GConnectFlags{});
        return G_SOURCE_REMOVE;
    }
    hand_focus_to_page(*closing);
    drop_closing(closing, nullptr);
    return G_SOURCE_REMOVE;
}

void on_menus_closed(GtkPopover*, gpointer data) {
    auto* closing = static_cast<Closing*>(data);
    g_idle_add(give_focus_back,
               new Closing{GTK_WIDGET(g_object_ref(closing->button)), closing->page});
}

void free_closing(gpointer data, GClosure*) {
    delete static_cast<Closing*>(data);
}

}  // namespace

GMenuModel* install_menus(GtkApplication* application, App& app) {
    add_about_action(application);
    GMenu* bar = g_menu_new();
    for (const auto& menu : menu_bar()) {
        GMenu* submenu = build_menu(application, app, menu);
        g_menu_append_submenu(bar, std::string(menu.title).c_str(), G_MENU_MODEL(submenu));
        g_object_unref(submenu);
    }
    // GTK's own key for a window's menus; taken before the page sees it, as every shortcut of
    // the shell is.
    set_accelerators(application, "win.open-menu", {std::string(open_menus_shortcut)});
    return G_MENU_MODEL(bar);
}

GtkWidget* new_menu_button(GMenuModel* menus, GtkWidget* page) {
    GtkWidget* button = gtk_menu_button_new();
    gtk_menu_button_set_icon_name(GTK_MENU_BUTTON(button), "open-menu-symbolic");
    gtk_menu_button_set_primary(GTK_MENU_BUTTON(button), TRUE);
    gtk_widget_set_tooltip_text(button, std::string(menu_button_tooltip).c_str());
    gtk_widget_set_focus_on_click(button, FALSE);
    // Named on the button; the toggle inside it, which takes the focus, is called by its name.
    const std::string name(menu_button_name);
    gtk_accessible_update_property(GTK_ACCESSIBLE(button), GTK_ACCESSIBLE_PROPERTY_LABEL,
                                   name.c_str(), -1);
    // Submenus open beside their item, as in a menu bar, rather than in place of the list.
    GtkWidget* popover = gtk_popover_menu_new_from_model_full(menus, GTK_POPOVER_MENU_NESTED);
    gtk_popover_set_has_arrow(GTK_POPOVER(popover), FALSE);
    // The menu it opens bears its name too, instead of GTK's type name.
    gtk_accessible_update_property(GTK_ACCESSIBLE(popover), GTK_ACCESSIBLE_PROPERTY_LABEL,
                                   name.c_str(), -1);
    g_signal_connect(popover, "map", G_CALLBACK(on_menu_mapped), nullptr);
    g_signal_connect_data(popover, "closed", G_CALLBACK(on_menus_closed), new Closing{button, page},
                          free_closing, GConnectFlags{});
    gtk_menu_button_set_popover(GTK_MENU_BUTTON(button), popover);
    return button;
}

}  // namespace tallowmere::gtk
