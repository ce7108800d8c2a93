// The events that make up the shell's lifecycle: closing the main window hides it, launching
// the app again brings it back, quitting ends the process.
#pragma once

#include <string_view>

#include "app/app.h"

namespace tallowmere {

// The window was resized, maximized, or entered or left full screen.
void handle_window_resized(App& app, std::string_view label);
// The window moved on the screen.
void handle_window_moved(App& app, std::string_view label);
// Returns true when the close is prevented (the main window hides instead).
bool handle_close_requested(App& app, std::string_view label);
// The window is gone: what the core kept for it goes too, so a later window of the same label
// starts with nothing of it.
void handle_window_closed(App& app, std::string_view label);
// The desktop laid its windows' title-bar buttons out anew: the main window's controls and the
// bands its page keeps clear follow.
void handle_controls_layout_changed(App& app);
// The app was launched again while it runs.
void handle_reopen(App& app);
// The process is about to end.
void handle_shutdown(App& app);

}  // namespace tallowmere
