// A window's web view: built from the window's options, its events handed to the core.
#pragma once

#include <webkit/webkit.h>

#include "app/platform.h"
#include "platform/gtk/window_handle.h"

namespace tallowmere::gtk {

// The engine a new view is built on: the app's context and session, how it draws, and the
// view whose process it shares.
struct WebEngine {
    WebKitWebContext* context;
    WebKitNetworkSession* session;
    bool gpu_compositing;
    // The view whose web process the new view starts in; null: a process of its own.
    WebKitWebView* process_of;
};

// The view gets its own settings and user content (the bridge), and the shared context and
// session.  The returned widget is floating, like any new GTK widget.
WebKitWebView* create_web_view(const WindowOptions& spec, const WebEngine& engine);
void connect_web_view_events(WindowHandle& handle);

}  // namespace tallowmere::gtk
