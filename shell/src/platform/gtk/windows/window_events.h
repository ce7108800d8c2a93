// A window's own events (close, resize, maximize, full screen, map) handed to the core.
#pragma once

#include "platform/gtk/window_handle.h"

namespace tallowmere::gtk {

void connect_window_events(WindowHandle& handle);

}  // namespace tallowmere::gtk
