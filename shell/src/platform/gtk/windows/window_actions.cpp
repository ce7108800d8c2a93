#include "platform/gtk/windows/window_actions.h"

#include "platform/gtk/windows/window_controls.h"
#include "platform/gtk/windows/window_position.h"

namespace tallowmere::gtk {

namespace {

using Activate = void (*)(WindowHandle& handle);

void close(WindowHandle& handle) {
    gtk_window_close(handle.window);
}

void minimize(WindowHandle& handle) {
    minimize_window(handle);
}

void maximize(WindowHandle& handle) {
    gtk_window_maximize(handle.window);
}

void restore(WindowHandle& handle) {
    gtk_window_unmaximize(handle.window);
}

void toggle_full_screen(WindowHandle& handle) {
    if (gtk_window_is_fullscreen(handle.window)) {
        gtk_window_unfullscreen(handle.window);
    } else {
        gtk_window_fullscreen(handle.window);
    }
}

template <const char* command>
void editing_command(WindowHandle& handle) {
    if (handle.web_view != nullptr)
        webkit_web_view_execute_editing_command(handle.web_view, command);
}

// The menus open from the window's menu button, brought back for them in full screen.
void open_menu(WindowHandle& handle) {
    if (handle.menu_button != nullptr && reveal_for_menus(handle)) {
        gtk_menu_button_popup(GTK_MENU_BUTTON(handle.menu_button));
    }
}

constexpr char undo_command[] = WEBKIT_EDITING_COMMAND_UNDO;
constexpr char redo_command[] = WEBKIT_EDITING_COMMAND_REDO;
constexpr char cut_command[] = WEBKIT_EDITING_COMMAND_CUT;
constexpr char copy_command[] = WEBKIT_EDITING_COMMAND_COPY;
constexpr char paste_command[] = WEBKIT_EDITING_COMMAND_PASTE;
constexpr char select_all_command[] = WEBKIT_EDITING_COMMAND_SELECT_ALL;

struct WindowAction {
    const char* name;
    Activate activate;
};

constexpr WindowAction window_actions[] = {
    {"close", close},
    {"minimize", minimize},
    {"maximize", maximize},
    {"restore", restore},
    {"full-screen", toggle_full_screen},
    {"undo", editing_command<undo_command>},
    {"redo", editing_command<redo_command>},
    {"cut", editing_command<cut_command>},
    {"copy", editing_command<copy_command>},
    {"paste", editing_command<paste_command>},
    {"select-all", editing_command<select_all_command>},
    {"open-menu", open_menu},
};

struct Bound {
    Activate activate;
    WindowHandle* handle;
};

void on_activate(GSimpleAction*, GVariant*, gpointer data) {
    const auto& bound = *static_cast<Bound*>(data);
    bound.activate(*bound.handle);
}

void free_bound(gpointer data, GClosure*) {
    delete static_cast<Bound*>(data);
}

// The menus show Maximize or Restore by which of the two actions is enabled.
void follow_maximized(GtkWindow* window, GParamSpec*, gpointer data) {
    auto* group = G_ACTION_MAP(data);
    const bool maximized = gtk_window_is_maximized(window);
    g_simple_action_set_enabled(G_SIMPLE_ACTION(g_action_map_lookup_action(group, "maximize")),
                                !maximized);
    g_simple_action_set_enabled(G_SIMPLE_ACTION(g_action_map_lookup_action(group, "restore")),
                                maximized);
}

}  // namespace

void add_window_actions(WindowHandle& handle) {
    GSimpleActionGroup* group = g_simple_action_group_new();
    for (const auto& entry : window_actions) {
        GSimpleAction* action = g_simple_action_new(entry.name, nullptr);
        g_signal_connect_data(action, "activate", G_CALLBACK(on_activate),
                              new Bound{entry.activate, &handle}, free_bound, GConnectFlags{});
        g_action_map_add_action(G_ACTION_MAP(group), G_ACTION(action));
        g_object_unref(action);
    }
    follow_maximized(handle.window, nullptr, group);
    g_signal_connect_object(handle.window, "notify::maximized", G_CALLBACK(follow_maximized), group,
                            GConnectFlags{});
    gtk_widget_insert_action_group(GTK_WIDGET(handle.window), "win", G_ACTION_GROUP(group));
    g_object_unref(group);
}

}  // namespace tallowmere::gtk
