// The find bar at the foot of a window's page: a search field, previous and next buttons and
// the count, on the web view's find controller (case-insensitive, wrapping round).  At the foot,
// it never covers the window controls or the page's header, at any zoom and in full screen.
#pragma once

#include <gtk/gtk.h>

#include "platform/gtk/window_handle.h"

namespace tallowmere::gtk {

// The bar, hidden, for the handle's find_* fields; the caller packs it below the page.
GtkWidget* new_find_bar(WindowHandle& handle);
// Its signals, once the handle stays where it is.
void connect_find_bar(WindowHandle& handle);

// Shows the bar with its field focused and its text selected.
void show_find_bar(WindowHandle& handle);
// The next or previous match; shows the bar when it is hidden or empty.
void find_match(WindowHandle& handle, bool backwards);

}  // namespace tallowmere::gtk
