// The page's context menu: the engine's items mapped to the core's kinds, the menu the core
// keeps shown in their place, and the shell's own "Open in Browser".
#pragma once

#include <webkit/webkit.h>

#include "platform/gtk/window_handle.h"

namespace tallowmere::gtk {

void connect_page_context_menu(WindowHandle& handle);

}  // namespace tallowmere::gtk
