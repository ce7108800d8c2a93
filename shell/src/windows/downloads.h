// Files the engine is asked to download.
#pragma once

#include <string_view>

#include "app/app.h"

namespace tallowmere {

// A download began in some window's page.
void handle_download_started(App& app, std::string_view url);

}  // namespace tallowmere
