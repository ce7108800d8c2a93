// A window's web view: built from the window's options, its events handed to the core.
#pragma once

#include <webkit/webkit.h>

#include "app/platform.h"
#include "platform/gtk/window_handle.h"

namespace tallowmere::gtk {

// The view gets its own settings and user content (the bridge), and the shared context and
// session.  The returned widget is floating, like any new GTK widget.
WebKitWebView* create_web_view(const WindowOptions& spec, WebKitWebContext* context,
                               WebKitNetworkSession* session);
void connect_web_view_events(WindowHandle& handle);

}  // namespace tallowmere::gtk
