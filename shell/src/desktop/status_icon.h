// The status icon: where the desktop has a panel or tray for them, it shows that the app runs
// while its main window is closed, offers the way back to it, Open at Login and a way to quit,
// and carries the page's unread count in its tooltip.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "app/app.h"

namespace tallowmere {

inline constexpr std::string_view status_show_action = "show";
inline constexpr std::string_view status_quit_action = "quit";

// What the icon shows with this unread count (nothing: no count), its Open at Login item
// checked as given.
StatusIcon status_icon(std::optional<std::int64_t> unread, bool opens_at_login = false);

// Hands the icon for this unread count to the desktop, with Open at Login as the desktop says
// now.
void show_status_icon(App& app, std::optional<std::int64_t> unread);

// The user clicked the icon itself.
void handle_status_icon_activated(App& app);

// The user chose an item of the icon's menu; an action the menu does not have does nothing.
void handle_status_menu_chosen(App& app, std::string_view action);

}  // namespace tallowmere
