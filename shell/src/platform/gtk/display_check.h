// Whether the process has a graphical desktop to show its windows on.
#pragma once

namespace tallowmere::gtk {

// True when the environment names a display (X11 or Wayland); whether it opens is only known
// once GTK tries.
bool display_named();
// The one line a user sees when there is no display to use.
void report_missing_display();

}  // namespace tallowmere::gtk
