#include "platform/gtk/windows/backdrop.h"

#include <cstdint>
#include <cstdio>
#include <memory>

#include "platform/gtk/x11_windows.h"

namespace tallowmere::gtk {

namespace {

constexpr char backdrop_key[] = "tm-backdrop";
constexpr char backdrop_class[] = "tm-backdrop";
constexpr char prefer_dark_property[] = "gtk-application-prefer-dark-theme";

// What a view keeps while it shows the backdrop, as its data under backdrop_key.
struct Backdrop {
    SchemeColours colours;
    GtkSettings* settings = nullptr;
    gulong preference_handler = 0;
    gulong realize_handler = 0;
    GtkWindow* window = nullptr;
    GdkDisplay* display = nullptr;
    GtkCssProvider* style = nullptr;
    // The view's own background, given back after the first load.
    GdkRGBA view_background{};
};

GdkRGBA to_rgba(const Rgb& colour) {
    return {colour.red / 255.0F, colour.green / 255.0F, colour.blue / 255.0F, 1.0F};
}

bool prefers_dark(GtkSettings* settings) {
    gboolean dark = FALSE;
    g_object_get(settings, prefer_dark_property, &dark, nullptr);
    return dark != FALSE;
}

// The pixel of a colour in the window's visual; bits outside its colour masks (the alpha of a
// 32-bit visual) are set, for an opaque colour.
unsigned long x11_pixel(Display* display, Window xid, const Rgb& colour) {
    XWindowAttributes attributes;
    if (XGetWindowAttributes(display, xid, &attributes) == 0) return 0;
    const Visual* visual = attributes.visual;
    const auto scale = [](unsigned long mask, std::uint8_t value) {
        if (mask == 0) return 0UL;
        int shift = 0;
        while (((mask >> shift) & 1UL) == 0) ++shift;
        const unsigned long top = mask >> shift;
        return ((value * top + 127) / 255) << shift;
    };
    const unsigned long colour_bits = visual->red_mask | visual->green_mask | visual->blue_mask;
    const unsigned long depth_bits = attributes.depth >= 64 ? ~0UL : (1UL << attributes.depth) - 1;
    return (depth_bits & ~colour_bits) | scale(visual->red_mask, colour.red) |
           scale(visual->green_mask, colour.green) | scale(visual->blue_mask, colour.blue);
}

// The X server paints a window's background itself as soon as the window is mapped, before
// GTK has drawn its first frame; GDK gives its windows none, which leaves what was on the
// screen there (black on a bare screen). Nothing to do elsewhere: a Wayland compositor shows a
// window at its first frame.
void paint_x11_background(GtkWindow* window, const Rgb& colour) {
    const auto x11 = x11_window(window);
    if (!x11) return;
    XSetWindowBackground(x11->display, x11->window, x11_pixel(x11->display, x11->window, colour));
}

void clear_x11_background(GtkWindow* window) {
    const auto x11 = x11_window(window);
    if (x11) XSetWindowBackgroundPixmap(x11->display, x11->window, None);
}

const Rgb& current_colour(const Backdrop& backdrop) {
    return prefers_dark(backdrop.settings) ? backdrop.colours.dark : backdrop.colours.light;
}

void on_window_realized(GtkWidget* window, gpointer web_view) {
    auto* backdrop = static_cast<Backdrop*>(g_object_get_data(G_OBJECT(web_view), backdrop_key));
    if (backdrop != nullptr) paint_x11_background(GTK_WINDOW(window), current_colour(*backdrop));
}

void paint(Backdrop& backdrop, WebKitWebView* web_view) {
    const Rgb& colour = current_colour(backdrop);
    paint_x11_background(backdrop.window, colour);
    const GdkRGBA rgba = to_rgba(colour);
    webkit_web_view_set_background_color(web_view, &rgba);
    char css[96];
    std::snprintf(css, sizeof css, "window.%s { background-color: #%02x%02x%02x; }", backdrop_class,
                  colour.red, colour.green, colour.blue);
#if GTK_CHECK_VERSION(4, 12, 0)
    gtk_css_provider_load_from_string(backdrop.style, css);
#else
    gtk_css_provider_load_from_data(backdrop.style, css, -1);
#endif
}

void on_preference_changed(GtkSettings*, GParamSpec*, gpointer web_view) {
    auto* backdrop = static_cast<Backdrop*>(g_object_get_data(G_OBJECT(web_view), backdrop_key));
    if (backdrop != nullptr) paint(*backdrop, WEBKIT_WEB_VIEW(web_view));
}

// Runs when the view drops its data: after the first load, or when the view goes first.
void remove_backdrop(gpointer data) {
    std::unique_ptr<Backdrop> backdrop(static_cast<Backdrop*>(data));
    g_signal_handler_disconnect(backdrop->settings, backdrop->preference_handler);
    g_signal_handler_disconnect(backdrop->window, backdrop->realize_handler);
    g_object_unref(backdrop->window);
    gtk_style_context_remove_provider_for_display(backdrop->display,
                                                  GTK_STYLE_PROVIDER(backdrop->style));
    g_object_unref(backdrop->style);
}

void on_load_changed(WebKitWebView* web_view, WebKitLoadEvent event, gpointer) {
    if (event != WEBKIT_LOAD_FINISHED) return;
    g_signal_handlers_disconnect_by_func(web_view, reinterpret_cast<gpointer>(on_load_changed),
                                         nullptr);
    auto* backdrop = static_cast<Backdrop*>(g_object_get_data(G_OBJECT(web_view), backdrop_key));
    if (backdrop == nullptr) return;
    webkit_web_view_set_background_color(web_view, &backdrop->view_background);
    clear_x11_background(backdrop->window);
    g_object_set_data(G_OBJECT(web_view), backdrop_key, nullptr);
}

}  // namespace

void paint_backdrop(GtkWindow* window, WebKitWebView* web_view, const SchemeColours& colours) {
    GtkSettings* settings = gtk_settings_get_default();
    if (settings == nullptr) return;
    auto* backdrop = new Backdrop{};
    backdrop->colours = colours;
    backdrop->settings = settings;
    backdrop->window = GTK_WINDOW(g_object_ref(window));
    backdrop->display = gtk_widget_get_display(GTK_WIDGET(window));
    backdrop->style = gtk_css_provider_new();
    webkit_web_view_get_background_color(web_view, &backdrop->view_background);
    gtk_style_context_add_provider_for_display(backdrop->display,
                                               GTK_STYLE_PROVIDER(backdrop->style),
                                               GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
    gtk_widget_add_css_class(GTK_WIDGET(window), backdrop_class);
    backdrop->preference_handler =
        g_signal_connect(settings, "notify::gtk-application-prefer-dark-theme",
                         G_CALLBACK(on_preference_changed), web_view);
    // Realized later, when the window is first measured.
    backdrop->realize_handler =
        g_signal_connect_after(window, "realize", G_CALLBACK(on_window_realized), web_view);
    g_object_set_data_full(G_OBJECT(web_view), backdrop_key, backdrop, remove_backdrop);
    g_signal_connect(web_view, "load-changed", G_CALLBACK(on_load_changed), nullptr);
    paint(*backdrop, web_view);
}

}  // namespace tallowmere::gtk
