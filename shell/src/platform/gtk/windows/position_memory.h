// What a window comes back as: the place it has in its normal state and whether it was
// maximized.  The window manager forgets both while the window is hidden, and the place while
// it is maximized or in full screen, so the handle keeps them and they are applied again when
// the window is next shown or mapped.
#pragma once

#include "platform/gtk/window_handle.h"

namespace tallowmere::gtk {

// Takes the window's place now, when it is in its normal state.
void remember_normal_position(WindowHandle& handle);
// Before the window is hidden: the window manager treats a window that comes back as new.
void remember_before_hiding(WindowHandle& handle);
// Before the window is shown again: maximized when it was hidden maximized.
void restore_hidden_state(WindowHandle& handle);
// The window has just been mapped: it goes back to its normal place when it has one to return
// to and is not maximized.
void place_mapped_window(WindowHandle& handle);
// The size, place and maximized state the window has, or will be shown with again.
WindowGeometry normal_geometry(WindowHandle& handle);

// The window manager moved or resized the window: its place is taken, and the core told, once
// the move has settled.
void follow_move(WindowHandle& handle);
// Drops the check of a move that has not settled yet.
void stop_following_moves(WindowHandle& handle);

}  // namespace tallowmere::gtk
