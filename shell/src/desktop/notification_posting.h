// Native notifications: the shell's way to reach the user outside its windows.
#pragma once

#include <string_view>
#include <vector>

#include "app/app.h"

namespace tallowmere {

// Hands a notification to the desktop under the next id ("tm-1", "tm-2", ...), when the app is
// an installed desktop app; a bare executable posts nothing and says so once.  An id is used
// only by a notification the desktop took.  NUL characters are dropped from the texts.
void post_notification(App& app, std::string_view title, std::string_view body,
                       const std::vector<NotificationButton>& buttons = {});

// The user clicked a notification of the shell (any of them): the main window comes forward.
void handle_notification_clicked(App& app);

// What a notification's Quit button does.
inline constexpr std::string_view notification_quit_action = "quit";

// The user chose a button of a notification of the shell; an action no button has does
// nothing.
void handle_notification_button(App& app, std::string_view action);

}  // namespace tallowmere
