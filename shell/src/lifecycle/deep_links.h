// Links with the shell's own scheme, opened on the desktop while the shell runs.
#pragma once

#include <string>
#include <vector>

#include "app/app.h"

namespace tallowmere {

// A later launch handed these links over to the running shell.
void handle_opened_links(App& app, const std::vector<std::string>& links);

}  // namespace tallowmere
