// Bringing the main window forward (the launcher, a deep link, a clicked notification, a
// section jump), after its first showing at start-up or when a start at login kept it hidden.
#pragma once

#include <string_view>

#include "app/app.h"

namespace tallowmere {

// Unminimizes, shows and focuses the main window, even after it was closed.
void reveal_main(App& app);

// Sends the main window to the URL, then reveals it.
void open_in_main(App& app, std::string_view url);

}  // namespace tallowmere
