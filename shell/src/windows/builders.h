// The builders of the shell's windows: the main window on the launch page, and the secondary
// windows for pop-ups and help.  Both share configure_webview.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "app/app.h"
#include "build_settings.h"
#include "url/url.h"
#include "windows/placement.h"

namespace tallowmere {

inline constexpr Size main_inner_size{settings::main_width, settings::main_height};
inline constexpr Size main_min_inner_size{settings::main_min_width, settings::main_min_height};
inline constexpr Size secondary_inner_size{1100, 820};
inline constexpr Size secondary_min_inner_size{640, 480};

// The user agent and the bridge with this window's configuration.
void configure_webview(App& app, WindowOptions& options, bool overlay,
                       const std::optional<std::string>& start);

// Builds the main window on the launch page, in its place, with the start URL for the launch
// page to open, and the launch page's colour until that page has loaded; applies the stored
// zoom and shows the window at once (but not after a start at login).
bool build_main_window(App& app, const url::Url& start, const Placement& placement,
                       std::string& error);

bool build_secondary_window(App& app, std::string_view label, std::string_view url,
                            std::string_view title);

}  // namespace tallowmere
