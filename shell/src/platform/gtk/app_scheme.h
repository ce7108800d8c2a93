// The app-asset scheme: the shell's own pages (the launch page), served from the binary.
#pragma once

#include <webkit/webkit.h>

namespace tallowmere::gtk {

void register_app_scheme(WebKitWebContext* context);

}  // namespace tallowmere::gtk
