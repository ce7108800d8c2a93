#include "pages/page_crash.h"

#include <string>

#include "windows/assets.h"

namespace tallowmere {

void handle_page_crashed(App& app, std::string_view label, std::string_view url) {
    const auto now = app.platform.now();
    const auto found = app.state.crashes.last_reload.find(std::string(label));
    if (found != app.state.crashes.last_reload.end() &&
        now - found->second < page_crash_repeat_limit) {
        // Forgotten here, so that the offline page, which is tiny and the shell's own, gets a
        // reload of its own should its process end too, and keeps its way back to the page.
        app.state.crashes.last_reload.erase(found);
        app.platform.navigate(label, offline_page_for(url));
        return;
    }
    app.state.crashes.last_reload[std::string(label)] = now;
    app.platform.reload(label);
}

}  // namespace tallowmere
