// Closing the main window leaves the app running, so that the service's notifications still
// arrive.  Where a panel shows the status icon, the icon says so; elsewhere (stock GNOME) the
// first close of a run says it once, in a notification that also offers to quit.
#pragma once

#include <string>

#include "app/app.h"

namespace tallowmere {

// The notification's texts.
std::string keeps_running_title();
std::string keeps_running_body();
inline constexpr std::string_view keeps_running_quit_label = "Quit";

// The main window was closed (and hid): the first time in a run, says that the app keeps running
// unless a panel shows its status icon.
void notice_main_window_closed(App& app);

}  // namespace tallowmere
