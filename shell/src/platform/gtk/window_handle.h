// What the platform keeps for each window it built: the widgets and the label the core knows it
// by.  Signal handlers get a pointer to it as their user data.
#pragma once

#include <webkit/webkit.h>

#include <optional>
#include <string>

#include "app/app.h"

namespace tallowmere::gtk {

class GtkPlatform;

struct WindowPosition {
    int x = 0;
    int y = 0;
};

struct WindowHandle {
    std::string label;
    GtkWindow* window = nullptr;
    WebKitWebView* web_view = nullptr;
    App* app = nullptr;
    GtkPlatform* platform = nullptr;
    // A position asked for before the window was mapped; the window manager would ignore it
    // earlier, so it is applied on the first map.
    std::optional<WindowPosition> pending_position;
    bool centre_on_map = false;
    // The window was maximized when it was hidden.
    bool maximize_on_show = false;
};

}  // namespace tallowmere::gtk
