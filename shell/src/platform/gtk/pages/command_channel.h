// The command channel: the one road from a page to the shell.  Pages call
// window.__shellIpc.invoke(cmd, args); the call reaches the core's dispatcher with the URL of
// the document that made it.
//
// Only the top frame gets the channel, and the message handler lives in a script world of the
// shell's own, which neither page nor frame scripts can see: a frame of another origin has no
// way to reach it, and the sender's URL is read where the page cannot change it.
#pragma once

#include <webkit/webkit.h>

#include "platform/gtk/window_handle.h"

namespace tallowmere::gtk {

// Adds the channel's scripts and handler to a web view's user content.  Call before any other
// script is added: the page's end of the channel must exist before the bridge runs.
void install_command_channel(WebKitUserContentManager* content);
// Hands the view's calls to the core, as calls from the handle's window.  Before, and after
// disconnect_command_channel, nothing reaches the core: the engine answers calls with undefined.
void connect_command_channel(WindowHandle& handle);
void disconnect_command_channel(WindowHandle& handle);

}  // namespace tallowmere::gtk
