// Building a window: the GTK window with its web view, its title bar or the controls overlaid
// on the page, sized so that the page area gets the size the core asked for; then its events
// connected and its first page loaded.
#pragma once

#include <gtk/gtk.h>

#include <memory>

#include "app/platform.h"
#include "platform/gtk/window_handle.h"
#include "platform/gtk/windows/web_view.h"

namespace tallowmere::gtk {

// What every window is built with.
struct WindowSetting {
    GtkApplication* application;
    WebEngine engine;
    GMenuModel* menus;  // opened from the window's menu button
};

// The window and its widgets, not yet shown, nothing loaded and no event connected; the
// handle's app and platform are for the caller to set.
std::unique_ptr<WindowHandle> construct_window(const WindowOptions& options,
                                               const WindowSetting& setting);

// Hands the window's events to the core, loads its first page and shows it when the options
// say so.  The handle stays where it is from now on: the signal handlers hold its address.
void start_window(WindowHandle& handle, const WindowOptions& options);

}  // namespace tallowmere::gtk
