// Printing a page through the print dialog, without a main loop of its own: the dialog's answer
// and the end of printing come back as signals on the application's main loop.
#pragma once

#include <webkit/webkit.h>

#include <functional>
#include <optional>
#include <string>

namespace tallowmere::gtk {

// What printing came to: the error's text when it failed; nothing when the page went to the
// printer, the user cancelled, or the page went away first.
using PrintDone = std::function<void(std::optional<std::string> error)>;

// Shows the print dialog over the window and, when the user prints, sends the page to the
// printer; done runs once, when that is over.  The view and the window are held until then.
void print_web_view(WebKitWebView* web_view, GtkWindow* window, PrintDone done);

}  // namespace tallowmere::gtk
