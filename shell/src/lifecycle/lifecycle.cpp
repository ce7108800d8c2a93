#include "lifecycle/lifecycle.h"

#include <chrono>
#include <utility>

#include "desktop/keeps_running_notice.h"
#include "lifecycle/window_state.h"
#include "windows/main_window.h"
#include "windows/memory_release.h"
#include "windows/page_sync.h"

namespace tallowmere {
namespace {

// Leaving full screen animates; hiding before it ends would leave a blank full-screen space.
constexpr std::chrono::milliseconds hide_after_fullscreen{800};

}  // namespace

void handle_window_resized(App& app, std::string_view label) {
    if (label != main_label || !app.platform.has_window(main_label)) return;
    schedule_main_geometry_save(app);
    const bool fullscreen = app.platform.is_fullscreen(main_label).value_or(false);
    if (std::exchange(app.state.main_window.fullscreen, fullscreen) != fullscreen) {
        // Full screen has no title bar to keep clear: the page gets the whole window.
        app.platform.set_window_controls_visible(main_label, !fullscreen);
        sync_page(app, main_label);
    }
}

void handle_window_moved(App& app, std::string_view label) {
    if (label != main_label || !app.platform.has_window(main_label)) return;
    schedule_main_geometry_save(app);
}

void handle_controls_layout_changed(App& app) {
    if (!app.platform.has_window(main_label)) return;
    const ControlsLayout layout = controls_layout(app.platform.decoration_layout());
    app.platform.set_window_controls_layout(main_label, layout);
    app.platform.evaluate_script(main_label, band_sync_script(controls_band(layout)));
}

bool handle_close_requested(App& app, std::string_view label) {
    if (label != main_label) return false;
    save_main_geometry(app);
    if (app.platform.is_fullscreen(main_label).value_or(false)) {
        app.platform.set_fullscreen(main_label, false);
        app.platform.after(hide_after_fullscreen, [&app] { app.platform.hide_window(main_label); });
    } else {
        app.platform.hide_window(main_label);
    }
    release_memory_soon(app);
    notice_main_window_closed(app);
    return true;
}

void handle_window_closed(App& app, std::string_view label) {
    if (const auto found = app.state.windows.find(label); found != app.state.windows.end())
        app.state.windows.erase(found);
}

void handle_reopen(App& app) {
    reveal_main(app);
}

void handle_shutdown(App& app) {
    save_main_geometry(app);
}

}  // namespace tallowmere
