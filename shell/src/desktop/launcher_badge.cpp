/*
 * Sends one count to both the launcher icon and the status icon.
 */
#include "desktop/launcher_badge.h"

#include "desktop/status_icon.h"

namespace tallowmere {

void set_launcher_badge(App& app, std::optional<std::int64_t> count) {
    app.platform.set_launcher_badge(count);
    show_status_icon(app, count);
}

}  // namespace tallowmere
