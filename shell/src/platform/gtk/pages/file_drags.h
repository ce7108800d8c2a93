// The files of a drag from another app as it crosses a window's web view, handed to the core
// (pages/file_drops): the engine keeps them from the page, which asks the shell for them after
// the drop.  The view's own drop handling is left as it is.
#pragma once

#include "platform/gtk/window_handle.h"

namespace tallowmere::gtk {

void watch_file_drags(WindowHandle& handle);

}  // namespace tallowmere::gtk
