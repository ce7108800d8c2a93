// What the shell's own menu items do, by their identifier, whether chosen in a menu or by key.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "app/app.h"

namespace tallowmere {

// The help window, titled as its menu item (help_item_label).
inline constexpr std::string_view help_label = "help";
std::string support_url();

// An identifier that names no item is ignored.
void handle_menu_event(App& app, std::string_view id);

// The window the user works in: the first focused window, else the main window, hidden or not;
// nothing when there is neither.
std::optional<std::string> target_window(App& app);

// The script that asks the page's bridge to go to the section, or, on a page without the
// bridge, loads the default start page.
std::string section_jump_script(std::string_view section);
// Reveals the main window and asks its page to go to the section, whichever window was in
// front.
void jump_to_section(App& app, std::string_view section);

// Brings the help window forward, or builds it; when it cannot be built, the support page opens
// in the main window.
void open_help(App& app);

}  // namespace tallowmere
