#include "platform/gtk/window_controls.h"

namespace tallowmere::gtk {

namespace {

// The controls live in the page's top-left band of 90 x 46 px: three 16 px round buttons,
// 6 px apart from 14 px in, centred on the line 26 px from the top.
constexpr int controls_left = 14;
constexpr int controls_top = 18;

constexpr char controls_css[] = R"css(
windowcontrols.overlay-controls {
    border-spacing: 6px;
    margin: 0;
    padding: 0;
}
windowcontrols.overlay-controls > button {
    min-width: 16px;
    min-height: 16px;
    margin: 0;
    padding: 0;
    border: none;
    border-radius: 50%;
    box-shadow: none;
    background: rgb(214, 214, 214);
    color: transparent;
}
windowcontrols.overlay-controls > button > image {
    -gtk-icon-size: 10px;
    padding: 0;
    margin: 0;
    background: none;
}
windowcontrols.overlay-controls:hover > button {
    color: rgba(0, 0, 0, 0.7);
}
windowcontrols.overlay-controls > button:hover {
    background: rgb(190, 190, 190);
}
windowcontrols.overlay-controls > button:active {
    background: rgb(165, 165, 165);
}
)css";

}  // namespace

GtkCssProvider* install_window_controls_style(GdkDisplay* display) {
    GtkCssProvider* provider = gtk_css_provider_new();
    gtk_css_provider_load_from_data(provider, controls_css, -1);
    gtk_style_context_add_provider_for_display(display, GTK_STYLE_PROVIDER(provider),
                                               GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
    return provider;
}

GtkWidget* overlay_window_controls(GtkWindow* window, GtkWidget* content) {
    // An empty title bar keeps the window client-decorated, and so resizable from its edges,
    // while nothing of it is drawn.
    GtkWidget* no_title_bar = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 0);
    gtk_widget_set_visible(no_title_bar, FALSE);
    gtk_window_set_titlebar(window, no_title_bar);

    GtkWidget* controls = gtk_window_controls_new(GTK_PACK_START);
    gtk_window_controls_set_decoration_layout(GTK_WINDOW_CONTROLS(controls),
                                              "close,minimize,maximize:");
    gtk_widget_add_css_class(controls, "overlay-controls");
    gtk_widget_set_halign(controls, GTK_ALIGN_START);
    gtk_widget_set_valign(controls, GTK_ALIGN_START);
    gtk_widget_set_margin_start(controls, controls_left);
    gtk_widget_set_margin_top(controls, controls_top);

    GtkWidget* overlay = gtk_overlay_new();
    gtk_overlay_set_child(GTK_OVERLAY(overlay), content);
    gtk_overlay_add_overlay(GTK_OVERLAY(overlay), controls);
    return overlay;
}

}  // namespace tallowmere::gtk
