#include "platform/gtk/windows/window_controls.h"

#include <string>
#include <string_view>
#include <utility>

#include "gtk_assets.h"
#include "windows/control_names.h"
#include "windows/controls_band.h"

namespace tallowmere::gtk {

namespace {

struct WindowControl {
    const char* style_class;
    const char* icon;
    const char* action;
    std::string_view name;
};

// The window's actions, in the order the buttons stand: GTK's own, but for minimize, whose
// own action notes the minimize, which Wayland would not tell the shell of.
constexpr WindowControl window_controls[] = {
    {"close", "window-close-symbolic", "window.close", close_button_name},
    {"minimize", "window-minimize-symbolic", "win.minimize", minimize_button_name},
    {"maximize", "window-maximize-symbolic", "window.toggle-maximized", maximize_button_name},
};

// The style sheet with the core's measures written in for its placeholders.
std::string controls_css() {
    std::string css(embedded::window_controls_css);
    const std::pair<std::string_view, std::string> measures[] = {
        {"$diameter", std::to_string(window_control_diameter) + "px"},
        {"$gap", std::to_string(window_control_gap) + "px"},
    };
    for (const auto& [placeholder, value] : measures) {
        for (auto at = css.find(placeholder); at != std::string::npos;
             at = css.find(placeholder, at + value.size())) {
            css.replace(at, placeholder.size(), value);
        }
    }
    return css;
}

void set_accessible_name(GtkWidget* widget, std::string_view name) {
    const std::string text(name);
    gtk_accessible_update_property(GTK_ACCESSIBLE(widget), GTK_ACCESSIBLE_PROPERTY_LABEL,
                                   text.c_str(), -1);
}

// A round button that runs one of the window's own actions ("window.close" and the like), named
// for screen readers, and reachable from the keyboard, though a click leaves the focus where it
// was.
GtkWidget* window_button(const WindowControl& control) {
    GtkWidget* button = gtk_button_new_from_icon_name(control.icon);
    gtk_widget_add_css_class(button, control.style_class);
    gtk_widget_set_valign(button, GTK_ALIGN_CENTER);
    gtk_widget_set_focus_on_click(button, FALSE);
    gtk_actionable_set_action_name(GTK_ACTIONABLE(button), control.action);
    set_accessible_name(button, control.name);
    return button;
}

// The maximize button's icon and name follow the window's state, as GTK's own controls do.
void on_maximized_changed(GObject* window, GParamSpec*, gpointer data) {
    auto* button = static_cast<GtkWidget*>(data);
    const bool maximized = gtk_window_is_maximized(GTK_WINDOW(window)) != FALSE;
    gtk_button_set_icon_name(GTK_BUTTON(button),
                             maximized ? "window-restore-symbolic" : "window-maximize-symbolic");
    set_accessible_name(button, maximize_control_name(maximized));
}

// The focus goes to the first of the controls, or back to the page from any of them.
gboolean on_focus_key(GtkWidget* window, GVariant*, gpointer data) {
    auto* band = static_cast<GtkWidget*>(data);
    GtkWidget* focus = gtk_root_get_focus(GTK_ROOT(window));
    if (focus != nullptr && gtk_widget_is_ancestor(focus, band)) {
        GtkWidget* page = gtk_overlay_get_child(GTK_OVERLAY(gtk_widget_get_parent(band)));
        gtk_widget_grab_focus(page);
    } else {
        gtk_widget_child_focus(band, GTK_DIR_TAB_FORWARD);
    }
    return TRUE;
}

void add_focus_key(GtkWindow* window, GtkWidget* band) {
    GtkEventController* keys = gtk_shortcut_controller_new();
    gtk_event_controller_set_propagation_phase(keys, GTK_PHASE_CAPTURE);
    const std::string key(controls_focus_key);
    GtkShortcut* shortcut = gtk_shortcut_new(gtk_shortcut_trigger_parse_string(key.c_str()),
                                             gtk_callback_action_new(on_focus_key, band, nullptr));
    gtk_shortcut_controller_add_shortcut(GTK_SHORTCUT_CONTROLLER(keys), shortcut);
    gtk_widget_add_controller(GTK_WIDGET(window), keys);
}

}  // namespace

GtkCssProvider* install_window_controls_style(GdkDisplay* display) {
    GtkCssProvider* provider = gtk_css_provider_new();
    const std::string css = controls_css();
#if GTK_CHECK_VERSION(4, 12, 0)
    gtk_css_provider_load_from_string(provider, css.c_str());
#else
    gtk_css_provider_load_from_data(provider, css.c_str(), static_cast<gssize>(css.size()));
#endif
    gtk_style_context_add_provider_for_display(display, GTK_STYLE_PROVIDER(provider),
                                               GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
    return provider;
}

GtkWidget* overlay_window_controls(GtkWindow* window, GtkWidget* content, GtkWidget* menu_button,
                                   GtkWidget** controls_out) {
    // An empty title bar keeps the window client-decorated, and so resizable from its edges,
    // while nothing of it is drawn.
    GtkWidget* no_title_bar = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 0);
    gtk_widget_set_visible(no_title_bar, FALSE);
    gtk_window_set_titlebar(window, no_title_bar);

    // Buttons of the shell's own rather than GtkWindowControls, whose buttons never take the
    // keyboard focus.
    GtkWidget* controls = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, window_control_gap);
    for (const auto& control : window_controls) {
        GtkWidget* button = window_button(control);
        gtk_box_append(GTK_BOX(controls), button);
        if (control.name == maximize_button_name) {
            g_signal_connect_object(window, "notify::maximized", G_CALLBACK(on_maximized_changed),
                                    button, G_CONNECT_DEFAULT);
        }
    }
    gtk_widget_add_css_class(controls, "overlay-controls");
    gtk_widget_add_css_class(menu_button, "overlay-menu");
    gtk_widget_set_valign(menu_button, GTK_ALIGN_CENTER);

    // The menu button is the last of the round buttons in the band.
    GtkWidget* band = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, window_control_gap);
    gtk_box_append(GTK_BOX(band), controls);
    gtk_box_append(GTK_BOX(band), menu_button);
    gtk_widget_set_halign(band, GTK_ALIGN_START);
    gtk_widget_set_valign(band, GTK_ALIGN_START);
    gtk_widget_set_margin_start(band, window_controls_left);
    gtk_widget_set_margin_top(band, window_controls_top);
    *controls_out = band;

    GtkWidget* overlay = gtk_overlay_new();
    gtk_overlay_set_child(GTK_OVERLAY(overlay), content);
    gtk_overlay_add_overlay(GTK_OVERLAY(overlay), band);
    add_focus_key(window, band);
    return overlay;
}

}  // namespace tallowmere::gtk
