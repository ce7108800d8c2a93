#include "platform/gtk/window_controls.h"

#include <string>
#include <string_view>
#include <utility>

#include "gtk_assets.h"
#include "windows/controls_band.h"

namespace tallowmere::gtk {

namespace {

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

}  // namespace

GtkCssProvider* install_window_controls_style(GdkDisplay* display) {
    GtkCssProvider* provider = gtk_css_provider_new();
    const std::string css = controls_css();
    gtk_css_provider_load_from_data(provider, css.c_str(), static_cast<gssize>(css.size()));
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

    GtkWidget* controls = gtk_window_controls_new(GTK_PACK_START);
    gtk_window_controls_set_decoration_layout(GTK_WINDOW_CONTROLS(controls),
                                              "close,minimize,maximize:");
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
    return overlay;
}

}  // namespace tallowmere::gtk
