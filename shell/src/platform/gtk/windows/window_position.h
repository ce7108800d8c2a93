// Where windows sit on the screen.  Only X11 lets an application read and choose that; on
// Wayland the compositor alone places windows, and the position calls do nothing.
#pragma once

#include <gtk/gtk.h>

#include <optional>
#include <vector>

#include "state/window_geometry.h"

namespace tallowmere::gtk {

// The top-left corner of a mapped window, in logical pixels of the root window.
std::optional<Point> window_position(GtkWindow* window);
// Moves a mapped window so that its top-left corner lands there.
void move_window(GtkWindow* window, Point position);
// Lets the user move the window with the pointer from where the pointer is now, as a press on
// a title bar does; the window manager ends the move when the button is released.
void begin_pointer_move(GtkWindow* window);
// Whether the window can only come back from being minimized by being mapped afresh: Wayland
// has no request to undo a minimize and does not tell a client that it is minimized, so a
// shown window that is not the active one is taken for a minimized one there.
bool unminimize_needs_remap(GtkWindow* window);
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
