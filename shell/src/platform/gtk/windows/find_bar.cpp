#include "platform/gtk/windows/find_bar.h"

#include <string>
#include <string_view>

#include "windows/find_in_page.h"

namespace tallowmere::gtk {

namespace {

constexpr auto find_options =
    static_cast<guint32>(WEBKIT_FIND_OPTIONS_CASE_INSENSITIVE | WEBKIT_FIND_OPTIONS_WRAP_AROUND);

WebKitFindController* controller(WindowHandle& handle) {
    return webkit_web_view_get_find_controller(handle.web_view);
}

std::string query(WindowHandle& handle) {
    return gtk_editable_get_text(GTK_EDITABLE(handle.find.entry));
}

// The test build writes what the bar shows, for the end-to-end tests to read.
void log_bar([[maybe_unused]] WindowHandle& handle, [[maybe_unused]] const char* what) {
#ifdef TM_TEST_SEAM
    g_printerr("find bar %s: %s\n", handle.label.c_str(), what);
#endif
}

void show_count(WindowHandle& handle) {
    const std::string text = find_count_text(handle.find.position, !query(handle).empty());
    gtk_label_set_text(GTK_LABEL(handle.find.count), text.c_str());
    log_bar(handle, ("count \"" + text + "\"").c_str());
}

bool is_shown(WindowHandle& handle) {
    return gtk_search_bar_get_search_mode(GTK_SEARCH_BAR(handle.find.bar)) != FALSE;
}

void on_search_changed(GtkSearchEntry*, gpointer data) {
    auto& handle = *static_cast<WindowHandle*>(data);
    const std::string text = query(handle);
    handle.find.position = {};
    handle.find.pending = FindPending::search;
    if (text.empty()) {
        handle.find.pending = FindPending::none;
        webkit_find_controller_search_finish(controller(handle));
        show_count(handle);
    } else {
        // The count changes when the engine answers.
        webkit_find_controller_search(controller(handle), text.c_str(), find_options, G_MAXUINT);
    }
}

void on_found_text(WebKitFindController*, guint match_count, gpointer data) {
    auto& handle = *static_cast<WindowHandle*>(data);
    const int count = static_cast<int>(match_count);
    switch (handle.find.pending) {
        case FindPending::search:
        case FindPending::none:
            handle.find.position = found_matches(count);
            break;
        case FindPending::next:
        case FindPending::previous: {
            // The engine's answer to a step counts the one match it went to; the count is the
            // search's.
            const int known = handle.find.position.count > 0 ? handle.find.position.count : count;
            handle.find.position = step_match({handle.find.position.current, known},
                                              handle.find.pending == FindPending::previous);
            break;
        }
    }
    handle.find.pending = FindPending::none;
    show_count(handle);
}

void on_failed_to_find(WebKitFindController*, gpointer data) {
    auto& handle = *static_cast<WindowHandle*>(data);
    handle.find.pending = FindPending::none;
    handle.find.position = {};
    show_count(handle);
}

void step(WindowHandle& handle, bool backwards) {
    if (query(handle).empty()) return;
    handle.find.pending = backwards ? FindPending::previous : FindPending::next;
    if (backwards) {
        webkit_find_controller_search_previous(controller(handle));
    } else {
        webkit_find_controller_search_next(controller(handle));
    }
}

void on_next(GtkWidget*, gpointer data) {
    step(*static_cast<WindowHandle*>(data), false);
}

void on_previous(GtkWidget*, gpointer data) {
    step(*static_cast<WindowHandle*>(data), true);
}

bool is_step_key(guint keyval) {
    for (const auto key : find_step_keys) {
        if (keyval == gdk_keyval_from_name(std::string(key).c_str())) return true;
    }
    return false;
}

gboolean on_entry_key(GtkEventControllerKey*, guint keyval, guint, GdkModifierType state,
                      gpointer data) {
    if (!is_step_key(keyval)) return FALSE;
    step(*static_cast<WindowHandle*>(data), (state & GDK_SHIFT_MASK) != 0);
    return TRUE;
}

// Closed by Escape, by its close button or by the shell: the highlight goes, and the page has
// the keyboard again.
void on_search_mode(GObject*, GParamSpec*, gpointer data) {
    auto& handle = *static_cast<WindowHandle*>(data);
    log_bar(handle, is_shown(handle) ? "shown" : "closed");
    if (is_shown(handle)) return;
    handle.find.pending = FindPending::none;
    webkit_find_controller_search_finish(controller(handle));
    gtk_widget_grab_focus(GTK_WIDGET(handle.web_view));
}

GtkWidget* icon_button(const char* icon, std::string_view name) {
    GtkWidget* button = gtk_button_new_from_icon_name(icon);
    const std::string text(name);
    gtk_widget_set_tooltip_text(button, text.c_str());
    gtk_accessible_update_property(GTK_ACCESSIBLE(button), GTK_ACCESSIBLE_PROPERTY_LABEL,
                                   text.c_str(), -1);
    return button;
}

}  // namespace

GtkWidget* new_find_bar(WindowHandle& handle) {
    handle.find.entry = gtk_search_entry_new();
    gtk_widget_set_size_request(handle.find.entry, 260, -1);
    const std::string field_name(find_field_name);
    gtk_accessible_update_property(GTK_ACCESSIBLE(handle.find.entry), GTK_ACCESSIBLE_PROPERTY_LABEL,
                                   field_name.c_str(), -1);
    handle.find.previous = icon_button("go-up-symbolic", previous_match_name);
    handle.find.next = icon_button("go-down-symbolic", next_match_name);
    handle.find.count = gtk_label_new("");
    gtk_label_set_width_chars(GTK_LABEL(handle.find.count), 10);

    GtkWidget* row = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6);
    gtk_box_append(GTK_BOX(row), handle.find.entry);
    gtk_box_append(GTK_BOX(row), handle.find.previous);
    gtk_box_append(GTK_BOX(row), handle.find.next);
    gtk_box_append(GTK_BOX(row), handle.find.count);

    handle.find.bar = gtk_search_bar_new();
    gtk_search_bar_set_child(GTK_SEARCH_BAR(handle.find.bar), row);
    gtk_search_bar_connect_entry(GTK_SEARCH_BAR(handle.find.bar), GTK_EDITABLE(handle.find.entry));
    gtk_search_bar_set_show_close_button(GTK_SEARCH_BAR(handle.find.bar), TRUE);
    return handle.find.bar;
}

void connect_find_bar(WindowHandle& handle) {
    g_signal_connect(handle.find.entry, "search-changed", G_CALLBACK(on_search_changed), &handle);
    // Ctrl+G and Shift+Ctrl+G in the field.
    g_signal_connect(handle.find.entry, "next-match", G_CALLBACK(on_next), &handle);
    g_signal_connect(handle.find.entry, "previous-match", G_CALLBACK(on_previous), &handle);
    g_signal_connect(handle.find.next, "clicked", G_CALLBACK(on_next), &handle);
    g_signal_connect(handle.find.previous, "clicked", G_CALLBACK(on_previous), &handle);
    GtkEventController* keys = gtk_event_controller_key_new();
    gtk_event_controller_set_propagation_phase(keys, GTK_PHASE_CAPTURE);
    g_signal_connect(keys, "key-pressed", G_CALLBACK(on_entry_key), &handle);
    gtk_widget_add_controller(handle.find.entry, keys);
    g_signal_connect(handle.find.bar, "notify::search-mode-enabled", G_CALLBACK(on_search_mode),
                     &handle);
    WebKitFindController* find = controller(handle);
    g_signal_connect(find, "found-text", G_CALLBACK(on_found_text), &handle);
    g_signal_connect(find, "failed-to-find-text", G_CALLBACK(on_failed_to_find), &handle);
}

void show_find_bar(WindowHandle& handle) {
    gtk_search_bar_set_search_mode(GTK_SEARCH_BAR(handle.find.bar), TRUE);
    gtk_widget_grab_focus(handle.find.entry);
    gtk_editable_select_region(GTK_EDITABLE(handle.find.entry), 0, -1);
}

void find_match(WindowHandle& handle, bool backwards) {
    if (!is_shown(handle) || query(handle).empty()) return show_find_bar(handle);
    step(handle, backwards);
}

}  // namespace tallowmere::gtk
