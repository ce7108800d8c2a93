// What screen readers call the round buttons of the window controls and the menu button: the
// desktop's own names for a window's buttons, and the name GNOME apps give the button that opens
// their menus.
#pragma once

#include <string_view>

namespace tallowmere {

inline constexpr std::string_view close_button_name = "Close";
inline constexpr std::string_view minimize_button_name = "Minimize";
inline constexpr std::string_view maximize_button_name = "Maximize";
// The maximize button of a maximized window puts it back, and is called for that.
inline constexpr std::string_view restore_button_name = "Restore";

constexpr std::string_view maximize_control_name(bool maximized) {
    return maximized ? restore_button_name : maximize_button_name;
}
inline constexpr std::string_view menu_button_name = "Main Menu";

// The key that takes the keyboard focus from the page to the controls and back, as F6 moves
// between a GNOME app's panes.
inline constexpr std::string_view controls_focus_key = "F6";

}  // namespace tallowmere
