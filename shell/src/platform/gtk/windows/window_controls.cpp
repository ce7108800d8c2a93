#include "platform/gtk/windows/window_controls.h"

#include <string>
#include <string_view>
#include <utility>

#include "gtk_assets.h"
#include "platform/gtk/windows/site_strip.h"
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

// The window's actions behind the buttons: GTK's own, but for minimize, whose own action notes
// the minimize, which Wayland would not tell the shell of.
constexpr WindowControl close_control = {"close", "window-close-symbolic", "window.close",
                                         close_button_name};
constexpr WindowControl minimize_control = {"minimize", "window-minimize-symbolic", "win.minimize",
                                            minimize_button_name};
constexpr WindowControl maximize_control = {"maximize", "window-maximize-symbolic",
                                            "window.toggle-maximized", maximize_button_name};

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

// The maximize button's icon and name follow the window's state, as GTK's own controls do.
void show_maximized(GtkWindow* window, GtkWidget* button) {
    const bool maximized = gtk_window_is_maximized(window) != FALSE;
    gtk_button_set_icon_name(GTK_BUTTON(button),
                             maximized ? "window-restore-symbolic" : "window-maximize-symbolic");
    set_accessible_name(button, maximize_control_name(maximized));
}

void on_maximized_changed(GObject* window, GParamSpec*, gpointer data) {
    show_maximized(GTK_WINDOW(window), static_cast<GtkWidget*>(data));
}

// A round button that runs one of the window's own actions ("window.close" and the like), named
// for screen readers, and reachable from the keyboard, though a click leaves the focus where it
// was.
GtkWidget* window_button(GtkWindow* window, const WindowControl& control) {
    GtkWidget* button = gtk_button_new_from_icon_name(control.icon);
    gtk_widget_add_css_class(button, control.style_class);
    gtk_widget_add_css_class(button, "window-button");
    gtk_widget_set_valign(button, GTK_ALIGN_CENTER);
    gtk_widget_set_focus_on_click(button, FALSE);
    gtk_actionable_set_action_name(GTK_ACTIONABLE(button), control.action);
    set_accessible_name(button, control.name);
    if (control.action == maximize_control.action) {
        show_maximized(window, button);
        // Gone with the button when the layout changes.
        g_signal_connect_object(window, "notify::maximized", G_CALLBACK(on_maximized_changed),
                                button, G_CONNECT_DEFAULT);
    }
    return button;
}

GtkWidget* button_for(WindowHandle& handle, WindowButton button) {
    switch (button) {
        case WindowButton::close:
            return window_button(handle.window, close_control);
        case WindowButton::minimize:
            return window_button(handle.window, minimize_control);
        case WindowButton::maximize:
            return window_button(handle.window, maximize_control);
        case WindowButton::menu:
            break;
    }
    return handle.menu_button;
}

void empty_band(GtkWidget* band) {
    while (GtkWidget* child = gtk_widget_get_first_child(band))
        gtk_box_remove(GTK_BOX(band), child);
}

bool has_buttons(GtkWidget* band) {
    return gtk_widget_get_first_child(band) != nullptr;
}

void fill_band(WindowHandle& handle, GtkWidget* band, const std::vector<WindowButton>& buttons,
               bool shown) {
    for (const WindowButton button : buttons)
        gtk_box_append(GTK_BOX(band), button_for(handle, button));
    // A side without buttons has no band: nothing of it takes the page's clicks.
    gtk_widget_set_visible(band, shown && has_buttons(band) ? TRUE : FALSE);
}

bool controls_shown(const WindowHandle& handle) {
    return gtk_widget_get_visible(handle.window_controls) ||
           gtk_widget_get_visible(handle.window_controls_right);
}

bool menus_open(const WindowHandle& handle) {
    GtkPopover* popover = gtk_menu_button_get_popover(GTK_MENU_BUTTON(handle.menu_button));
    return popover != nullptr && gtk_widget_get_visible(GTK_WIDGET(popover));
}

// In full screen the bands come back while the pointer rests at the top edge, and go once it
// leaves them with the menus closed.
void on_pointer_motion(GtkEventControllerMotion*, double, double y, gpointer data) {
    auto& handle = *static_cast<WindowHandle*>(data);
    if (!gtk_window_is_fullscreen(handle.window)) return;
    if (y <= reveal_edge) {
        if (!controls_shown(handle)) show_window_controls(handle, true);
    } else if (y > lights_bottom && controls_shown(handle) && !menus_open(handle)) {
        show_window_controls(handle, false);
    }
}

void on_menus_closed(GtkPopover*, gpointer data) {
    auto& handle = *static_cast<WindowHandle*>(data);
    if (gtk_window_is_fullscreen(handle.window)) show_window_controls(handle, false);
}

void add_top_edge_reveal(WindowHandle& handle) {
    GtkEventController* motion = gtk_event_controller_motion_new();
    gtk_event_controller_set_propagation_phase(motion, GTK_PHASE_CAPTURE);
    g_signal_connect(motion, "motion", G_CALLBACK(on_pointer_motion), &handle);
    gtk_widget_add_controller(GTK_WIDGET(handle.window), motion);
}

GtkWidget* new_band(GtkAlign side) {
    GtkWidget* band = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, window_control_gap);
    gtk_widget_add_css_class(band, "overlay-controls");
    gtk_widget_set_halign(band, side);
    gtk_widget_set_valign(band, GTK_ALIGN_START);
    gtk_widget_set_margin_start(band, window_controls_inset);
    gtk_widget_set_margin_end(band, window_controls_inset);
    gtk_widget_set_margin_top(band, window_controls_top);
    return band;
}

bool in_band(GtkWidget* widget, GtkWidget* band) {
    return widget != nullptr && band != nullptr && gtk_widget_is_ancestor(widget, band);
}

// The focus goes to the first of the controls, or back to the page from any of them.
gboolean on_focus_key(GtkWidget* window, GVariant*, gpointer data) {
    auto& handle = *static_cast<WindowHandle*>(data);
    GtkWidget* focus = gtk_root_get_focus(GTK_ROOT(window));
    if (in_band(focus, handle.window_controls) || in_band(focus, handle.window_controls_right)) {
        GtkWidget* overlay = gtk_widget_get_parent(handle.window_controls);
        gtk_widget_grab_focus(gtk_overlay_get_child(GTK_OVERLAY(overlay)));
    } else if (gtk_widget_get_visible(handle.window_controls) &&
               gtk_widget_get_first_child(handle.window_controls) != nullptr) {
        gtk_widget_child_focus(handle.window_controls, GTK_DIR_TAB_FORWARD);
    } else {
        gtk_widget_child_focus(handle.window_controls_right, GTK_DIR_TAB_FORWARD);
    }
    return TRUE;
}

void add_focus_key(WindowHandle& handle) {
    GtkEventController* keys = gtk_shortcut_controller_new();
    gtk_event_controller_set_propagation_phase(keys, GTK_PHASE_CAPTURE);
    const std::string key(controls_focus_key);
    GtkShortcut* shortcut =
        gtk_shortcut_new(gtk_shortcut_trigger_parse_string(key.c_str()),
                         gtk_callback_action_new(on_focus_key, &handle, nullptr));
    gtk_shortcut_controller_add_shortcut(GTK_SHORTCUT_CONTROLLER(keys), shortcut);
    gtk_widget_add_controller(GTK_WIDGET(handle.window), keys);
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

void show_window_controls(WindowHandle& handle, bool shown) {
    if (handle.window_controls == nullptr) return;
    for (GtkWidget* band : {handle.window_controls, handle.window_controls_right}) {
        gtk_widget_set_visible(band, shown && has_buttons(band) ? TRUE : FALSE);
    }
}

bool reveal_for_menus(WindowHandle& handle) {
    if (handle.window_controls != nullptr && !gtk_widget_is_visible(handle.menu_button) &&
        gtk_window_is_fullscreen(handle.window)) {
        show_window_controls(handle, true);
    }
    return gtk_widget_is_visible(handle.menu_button) != FALSE;
}

void lay_out_window_controls(WindowHandle& handle, const ControlsLayout& layout) {
    if (handle.window_controls == nullptr) return;
    // Hidden bands (full screen) stay hidden with their new buttons.
    const bool shown =
        controls_shown(handle) || gtk_widget_get_parent(handle.menu_button) == nullptr;
    // The menu button moves between the bands and is the handle's throughout.
    g_object_ref(handle.menu_button);
    empty_band(handle.window_controls);
    empty_band(handle.window_controls_right);
    fill_band(handle, handle.window_controls, layout.left, shown);
    fill_band(handle, handle.window_controls_right, layout.right, shown);
    // The menus open towards the middle of the window from a button near its edge, instead of
    // centred on it and half outside the window.
    if (GtkPopover* popover = gtk_menu_button_get_popover(GTK_MENU_BUTTON(handle.menu_button))) {
        const bool on_left = gtk_widget_get_parent(handle.menu_button) == handle.window_controls;
        gtk_widget_set_halign(GTK_WIDGET(popover), on_left ? GTK_ALIGN_START : GTK_ALIGN_END);
    }
    g_object_unref(handle.menu_button);
    fit_site_strip_to_bands(handle, controls_band(layout));
}

GtkWidget* overlay_window_controls(WindowHandle& handle, GtkWidget* content,
                                   const ControlsLayout& layout) {
    // An empty title bar keeps the window client-decorated, and so resizable from its edges,
    // while nothing of it is drawn.
    GtkWidget* no_title_bar = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 0);
    gtk_widget_set_visible(no_title_bar, FALSE);
    gtk_window_set_titlebar(handle.window, no_title_bar);

    // Buttons of the shell's own rather than GtkWindowControls, whose buttons never take the
    // keyboard focus.  A band of its own at each corner, so that the page between them keeps
    // its clicks.
    gtk_widget_add_css_class(handle.menu_button, "overlay-menu");
    gtk_widget_set_valign(handle.menu_button, GTK_ALIGN_CENTER);
    handle.window_controls = new_band(GTK_ALIGN_START);
    handle.window_controls_right = new_band(GTK_ALIGN_END);
    lay_out_window_controls(handle, layout);

    GtkWidget* overlay = gtk_overlay_new();
    gtk_overlay_set_child(GTK_OVERLAY(overlay), content);
    gtk_overlay_add_overlay(GTK_OVERLAY(overlay), handle.window_controls);
    gtk_overlay_add_overlay(GTK_OVERLAY(overlay), handle.window_controls_right);
    add_focus_key(handle);
    add_top_edge_reveal(handle);
    if (GtkPopover* popover = gtk_menu_button_get_popover(GTK_MENU_BUTTON(handle.menu_button))) {
        g_signal_connect(popover, "closed", G_CALLBACK(on_menus_closed), &handle);
    }
    return overlay;
}

}  // namespace tallowmere::gtk
