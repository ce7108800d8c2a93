// Printing a page through the print dialog.
#pragma once

#include <webkit/webkit.h>

#include <optional>
#include <string>

namespace tallowmere::gtk {

// Runs the print dialog over the window and, when the user prints, waits until the page has
// gone to the printer; the error's text when printing failed.  The main loop runs meanwhile, so
// the window and the page may be gone on return.
std::optional<std::string> print_web_view(WebKitWebView* web_view, GtkWindow* window);

}  // namespace tallowmere::gtk
