// Where windows sit on the screen.  Only X11 lets an application read and choose that; on
// Wayland the compositor alone places windows, and the position calls do nothing.
#pragma once

#include <gtk/gtk.h>

#include <optional>
#include <vector>

#include "platform/gtk/window_handle.h"
#include "state/window_geometry.h"

namespace tallowmere::gtk {

// The top-left corner of a mapped window, in logical pixels of the root window.
std::optional<Point> window_position(GtkWindow* window);
// Moves a mapped window so that its top-left corner lands there.
void move_window(GtkWindow* window, Point position);
// Lets the user move the window with the pointer from where the pointer is now, as a press on
// a title bar does; the window manager ends the move when the button is released.
void begin_pointer_move(GtkWindow* window);
// Minimizes the window and remembers that the shell asked for it.
void minimize_window(WindowHandle& handle);
// Whether the shown window is minimized: what X11 says, and elsewhere whether the shell asked
// for a minimize since the window was last active (nothing when it did not: Wayland does not
// say).  A hidden window is not.
std::optional<bool> window_minimized(const WindowHandle& handle);
// Whether the display server lets an application undo a minimize.
bool display_undoes_minimize(GdkDisplay* display);
// The monitors' work areas (the screen less panels and docks), the primary monitor first; the
// whole monitors where the display server tells no work area.
std::vector<Rect> monitor_work_areas(GdkDisplay* display);
// Whether the display server tells work areas and lets windows choose their place (X11).
bool display_places_windows(GdkDisplay* display);
// Calls back with the window's surface whenever the window manager moves or resizes a window
// (X11 only).
using SurfaceMoved = void (*)(GdkSurface* surface, gpointer data);
void watch_window_moves(GdkDisplay* display, SurfaceMoved moved, gpointer data);

}  // namespace tallowmere::gtk
