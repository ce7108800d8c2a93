// The one network session every web view shares: cookies, caches and storage of the app.
#pragma once

#include <webkit/webkit.h>

namespace tallowmere::gtk {

// A persistent session with its data and cache in the app's own XDG folders; the caller owns it.
WebKitNetworkSession* create_network_session();

}  // namespace tallowmere::gtk
