// Pages that do not belong in the shell's windows leave for the desktop's own handlers.
#pragma once

#include <string_view>

#include "app/app.h"

namespace tallowmere {

// Hands the URL to the desktop's default handler for it (the browser, the mail client...).
void open_external(App& app, std::string_view url);

}  // namespace tallowmere
