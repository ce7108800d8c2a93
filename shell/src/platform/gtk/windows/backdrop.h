// The colour a window shows before its first page has drawn anything.
#pragma once

#include <webkit/webkit.h>

#include "app/platform.h"

namespace tallowmere::gtk {

// Paints the window's background and its web view's in `colours`, in the scheme GTK's settings
// prefer (the one the view's pages are given as prefers-color-scheme), and follows that
// preference until the view's first page has loaded; then the view has its own background
// back, under pages that draw none.
void paint_backdrop(GtkWindow* window, WebKitWebView* web_view, const SchemeColours& colours);

}  // namespace tallowmere::gtk
