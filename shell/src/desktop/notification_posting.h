// Native notifications: the shell's way to reach the user outside its windows.
#pragma once

#include <string_view>

#include "app/app.h"

namespace tallowmere {

// Hands a notification to the desktop under the next id ("tm-1", "tm-2", ...), when the app is
// an installed desktop app; a bare executable posts nothing and says so once.  An id is used
// only by a notification the desktop took.  NUL characters are dropped from the texts.
void post_notification(App& app, std::string_view title, std::string_view body);

// The user clicked a notification of the shell (any of them): the main window comes forward.
void handle_notification_clicked(App& app);

}  // namespace tallowmere
