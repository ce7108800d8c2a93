#pragma once

#include <string>
#include <string_view>

#include "app/app.h"
#include "windows/controls_band.h"

namespace tallowmere {

// The script that hands the current zoom and full-screen state to a page's bridge.
std::string sync_script(bool fullscreen, double zoom);
// Runs the sync script in the window's page.
void sync_page(App& app, std::string_view label);
// The script that hands the controls' bands to a page's bridge.
std::string band_sync_script(ControlsBand band);

}  // namespace tallowmere
