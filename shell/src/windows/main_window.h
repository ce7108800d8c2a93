// Bringing the main window forward: its first showing, and every later one (the launcher, a
// deep link, a clicked notification, a section jump).
#pragma once

#include <string_view>

#include "app/app.h"

namespace tallowmere {

// Shows and focuses the main window the first time only, as soon as it is built, and never
// after reveal_main; never after a start at login (the window waits for reveal_main).
void reveal_main_once(App& app);

// Unminimizes, shows and focuses the main window, even after it was closed.
void reveal_main(App& app);

// Sends the main window to the URL, then reveals it.
void open_in_main(App& app, std::string_view url);

}  // namespace tallowmere
