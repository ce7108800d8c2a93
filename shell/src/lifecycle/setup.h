// Start-up: what the shell does once, when it first runs in a session.
#pragma once

#include <string>
#include <vector>

#include "app/app.h"

namespace tallowmere {

// Loads the persisted state, chooses the start URL (from the links the first launch brought,
// if any), builds and shows the main window on the launch page, in the place it was left in,
// and shows the status icon.  Returns false with the error when the main window cannot be
// built.  Started with the hidden-start option and no link (a start at login), the main window
// stays hidden until something reveals it.
bool setup(App& app, const std::vector<std::string>& links, std::string& error);

// What the shell says on stderr when it is started where no display can be opened.
std::string missing_display_text();

}  // namespace tallowmere
