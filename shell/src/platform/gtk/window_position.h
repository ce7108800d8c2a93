// Where a window sits on the screen.  Only X11 lets an application read and choose that; on
// Wayland the compositor alone places windows, and these do nothing.
#pragma once

#include <gtk/gtk.h>

#include <optional>

#include "platform/gtk/window_handle.h"

namespace tallowmere::gtk {

// The top-left corner of a mapped window, in logical pixels of the root window.
std::optional<WindowPosition> window_position(GtkWindow* window);
// Moves a mapped window so that its top-left corner lands there.
void move_window(GtkWindow* window, WindowPosition position);
// Moves a mapped window to the middle of the monitor it is on.
void centre_window(GtkWindow* window);

}  // namespace tallowmere::gtk
