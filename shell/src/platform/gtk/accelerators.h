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

}  // namespace tallowmere::gtk
