// The core's key texts ("CmdOrCtrl+Shift+Z", "Alt+Left", "F11") as GTK accelerators.
#pragma once

#include <gtk/gtk.h>

#include <string>
#include <string_view>
#include <vector>

namespace tallowmere::gtk {

// The accelerator GTK parses ("<Control><Shift>z"); empty for a text that names no key GTK
// knows.
std::string accelerator(std::string_view text);

// Makes the keys the action's accelerators, taken before the page sees them; keys GTK does not
// know are left out.
void set_accelerators(GtkApplication* application, const std::string& action,
                      const std::vector<std::string>& shortcuts);

// The keys of the items whose keys come after the page (OwnItem::page_first): a shortcut
// controller on the window that sees a key only when the focused widget leaves it, as the web
// view does with a key its page did not take.
void add_page_first_shortcuts(GtkWindow* window);

}  // namespace tallowmere::gtk
