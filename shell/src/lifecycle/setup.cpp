#include "lifecycle/setup.h"

#include <string>
#include <vector>

#include "build_settings.h"
#include "desktop/status_icon.h"
#include "lifecycle/start_url.h"
#include "lifecycle/window_state.h"
#include "state/data_paths.h"
#include "windows/builders.h"

namespace tallowmere {

bool setup(App& app, const std::vector<std::string>& links, std::string& error) {
    // Set once: every file of the shell is named from this folder for the rest of the run.
    app.state.data_dir = app.facts.data_folder;
    if (const auto file = desktop_state_path(app.state)) {
        std::string warning;
        app.state.persisted = load_persisted(*file, &warning);
        if (!warning.empty()) app.platform.warn(warning);
    }
    // Started at login: the window is built and loads, unseen; a link asks for it at once.
    app.state.main_window.start_hidden = app.facts.launched_hidden && links.empty();
    const url::Url start = choose_start_url(links, last_url(app.state));
    app.state.geometry_saving.saved = saved_main_geometry(app);
    const Placement placement =
        place_window(app.state.geometry_saving.saved, main_inner_size, main_min_inner_size,
                     app.platform.work_areas(), app.facts.work_areas_known);
    if (!build_main_window(app, start, placement, error)) return false;
    show_status_icon(app, app.state.badge.count);
    return true;
}

std::string missing_display_text() {
    return std::string(settings::product_name) +
           " needs a graphical desktop: no display could be opened (DISPLAY / WAYLAND_DISPLAY).";
}

}  // namespace tallowmere
