#include "platform/gtk/windows/window_construction.h"

#include <algorithm>

#include "platform/gtk/menus/accelerators.h"
#include "platform/gtk/menus/menus.h"
#include "platform/gtk/pages/command_channel.h"
#include "platform/gtk/windows/backdrop.h"
#include "platform/gtk/windows/find_bar.h"
#include "platform/gtk/windows/page_context_menu.h"
#include "platform/gtk/windows/site_strip.h"
#include "platform/gtk/windows/window_actions.h"
#include "platform/gtk/windows/window_controls.h"
#include "platform/gtk/windows/window_events.h"

namespace tallowmere::gtk {

namespace {

// What the window adds around its page (frame, title bar), measured with the page at its
// minimum size.
Size measure_frame(GtkWindow* window, const WindowOptions& options) {
    int width = 0;
    int height = 0;
    int unused = 0;
    gtk_widget_measure(GTK_WIDGET(window), GTK_ORIENTATION_HORIZONTAL, -1, &width, &unused, nullptr,
                       nullptr);
    gtk_widget_measure(GTK_WIDGET(window), GTK_ORIENTATION_VERTICAL, -1, &height, &unused, nullptr,
                       nullptr);
    return {std::max(0, width - options.min_inner_size.width),
            std::max(0, height - options.min_inner_size.height)};
}

// The window's size includes its frame, the page area's minimum does not: on a screen smaller
// than the minimum, where the window was given the whole screen, the page area gives way by the
// frame so that the frame does not push the window off the screen.
void fit_page_minimum(GtkWindow* window, GtkWidget* view, const WindowOptions& options) {
    gtk_widget_realize(GTK_WIDGET(window));
    const Size frame = measure_frame(window, options);
    gtk_widget_set_size_request(
        view, std::min(options.min_inner_size.width, options.inner_size.width - frame.width),
        std::min(options.min_inner_size.height, options.inner_size.height - frame.height));
}

// The window's size takes in its title bar and frame; the page keeps the size it was given.
void fit_size_to_page(GtkWindow* window, const WindowOptions& options) {
    const Size frame = measure_frame(window, options);
    gtk_window_set_default_size(window, options.inner_size.width + frame.width,
                                options.inner_size.height + frame.height);
}

GtkWindow* new_window(const WindowOptions& options, GtkApplication* application) {
    auto* window = GTK_WINDOW(gtk_window_new());
    gtk_window_set_application(window, application);
    gtk_window_set_title(window, options.title.c_str());
    gtk_window_set_default_size(window, options.inner_size.width, options.inner_size.height);
    return window;
}

// The page under the overlaid controls, or below a title bar with the menu button at its end;
// the overlaid controls go to the handle.
void add_content(WindowHandle& handle, GtkWidget* page, const WindowOptions& options) {
    GtkWidget* content = page;
    if (options.overlay_title_bar) {
        content = overlay_window_controls(handle, content, options.controls);
    } else {
        GtkWidget* title_bar = gtk_header_bar_new();
        gtk_header_bar_pack_end(GTK_HEADER_BAR(title_bar), handle.menu_button);
        gtk_window_set_titlebar(handle.window, title_bar);
    }
    gtk_window_set_child(handle.window, content);
}

}  // namespace

std::unique_ptr<WindowHandle> construct_window(const WindowOptions& options,
                                               const WindowSetting& setting) {
    auto handle = std::make_unique<WindowHandle>();
    handle->label = options.label;
    handle->window = new_window(options, setting.application);
    WebKitWebView* web_view = create_web_view(options, setting.engine);
    if (options.backdrop) paint_backdrop(handle->window, web_view, *options.backdrop);
    // On the view rather than the window, so that it bounds the page area alone.
    gtk_widget_set_size_request(GTK_WIDGET(web_view), options.min_inner_size.width,
                                options.min_inner_size.height);
    handle->menu_button = new_menu_button(setting.menus, GTK_WIDGET(web_view));
    // The find bar below the page, out of the way of the controls and the page's header.
    GtkWidget* page = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
    gtk_widget_set_vexpand(GTK_WIDGET(web_view), TRUE);
    gtk_box_append(GTK_BOX(page), new_site_strip(*handle, options.overlay_title_bar));
    gtk_box_append(GTK_BOX(page), GTK_WIDGET(web_view));
    gtk_box_append(GTK_BOX(page), new_find_bar(*handle));
    add_content(*handle, page, options);
    // Held until the label is forgotten: a destroyed window drops its child before its own
    // destroy signal, and the handlers still have to be disconnected from the view.
    handle->web_view = WEBKIT_WEB_VIEW(g_object_ref(web_view));
    fit_page_minimum(handle->window, GTK_WIDGET(web_view), options);
    if (!options.overlay_title_bar) fit_size_to_page(handle->window, options);
    if (options.maximized) gtk_window_maximize(handle->window);
    handle->normal_position = options.position;
    handle->place_on_map = options.position.has_value();
    return handle;
}

void start_window(WindowHandle& handle, const WindowOptions& options) {
    connect_window_events(handle);
    connect_web_view_events(handle);
    connect_page_context_menu(handle);
    connect_find_bar(handle);
    add_page_first_shortcuts(handle.window);
    connect_command_channel(handle);
    add_window_actions(handle);
    // Shown before its pages are asked for: the first load starts the engine's processes,
    // which holds the main loop a while, and the window is on screen meanwhile, in its
    // backdrop's colour.
    if (options.visible) gtk_window_present(handle.window);
    // The engine connects to an https page's server as soon as it is asked to load the page,
    // while the web process is still starting; the first page's load, asked for right after,
    // takes that load's place before the web process has requested anything.
    if (!options.connect_ahead_to.empty())
        webkit_web_view_load_uri(handle.web_view, options.connect_ahead_to.c_str());
    webkit_web_view_load_uri(handle.web_view, options.url.c_str());
}

}  // namespace tallowmere::gtk
