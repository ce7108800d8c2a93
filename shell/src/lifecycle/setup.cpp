#include "lifecycle/setup.h"

#include "desktop/status_icon.h"
#include "lifecycle/start_url.h"
#include "lifecycle/window_state.h"
#include "windows/builders.h"

namespace tallowmere {

bool setup(App& app, std::string& error) {
    if (const auto dir = app.platform.data_dir()) {
        app.state.state_path = *dir / state_file_name;
        app.state.persisted = load_persisted(*app.state.state_path);
    }
    const url::Url start = choose_start_url(app.platform.launch_urls(), last_url(app.state));
    app.state.saved_geometry = saved_main_geometry(app);
    const Placement placement = place_window(app.state.saved_geometry, main_inner_size,
                                             main_min_inner_size, app.platform.work_areas());
    if (!build_main_window(app, start, placement, error)) return false;
    show_status_icon(app, app.state.last_badge);
    return true;
}

}  // namespace tallowmere
