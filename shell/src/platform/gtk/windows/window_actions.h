// A window's own actions ("win." in the menus and accelerators): close, minimize, maximize, full
// screen, the web view's editing commands and opening the menus.  They act on the window the
// menu or key was in.
#pragma once

#include "platform/gtk/window_handle.h"

namespace tallowmere::gtk {

void add_window_actions(WindowHandle& handle);

}  // namespace tallowmere::gtk
