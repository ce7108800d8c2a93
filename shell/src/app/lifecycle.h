// Start-up and the events that make up the shell's lifecycle: closing the main window hides it,
// launching the app again brings it back, quitting ends the process.
#pragma once

#include <string>
#include <string_view>

#include "app/app.h"

namespace tallowmere {

// Loads the persisted state, chooses the start URL and builds the hidden main window on the
// launch page.  Returns false with the error when the main window cannot be built.
bool setup(App& app, std::string& error);

// The main window was resized, maximized, or entered or left full screen.
void handle_window_resized(App& app, std::string_view label);
// Returns true when the close is prevented (the main window hides instead).
bool handle_close_requested(App& app, std::string_view label);
// The app was launched again while it runs.
void handle_reopen(App& app);
// The process is about to end.
void handle_shutdown(App& app);

// Unminimizes, shows and focuses the main window, even after it was closed.
void reveal_main(App& app);
// Sends the main window to the URL, then reveals it.
void open_in_main(App& app, std::string_view url);

}  // namespace tallowmere
