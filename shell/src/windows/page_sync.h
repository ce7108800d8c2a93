#pragma once

#include <string>
#include <string_view>

#include "app/app.h"

namespace tallowmere {

// The script that hands the current zoom and full-screen state to a page's bridge.
std::string sync_script(bool fullscreen, double zoom);
// Runs the sync script in the window's page.
void sync_page(App& app, std::string_view label);

}  // namespace tallowmere
