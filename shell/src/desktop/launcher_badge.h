// The unread count the service's pages report, shown where the desktop shows an app's counts.
#pragma once

#include <cstdint>
#include <optional>

#include "app/app.h"

namespace tallowmere {

// Shows the count on the launcher icon and in the status icon's tooltip, or removes it.
void set_launcher_badge(App& app, std::optional<std::int64_t> count);

}  // namespace tallowmere
