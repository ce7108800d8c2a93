/*
 * Takes the main window from start-up to exit. setup fills the shared AppState and builds the
 * window; the handlers then react to resizing, closing, relaunching and shutdown. setup has to run
 * first, because saving the geometry needs the state_path it sets. Closing only hides the window,
 * so reveal_main can still find it by label.
 */
#include "app/lifecycle.h"

#include <chrono>
#include <utility>

#include "app/start_url.h"
#include "app/window_state.h"
#include "windows/builders.h"
#include "windows/page_sync.h"

namespace tallowmere {
namespace {

// Leaving full screen animates; hiding before it ends would leave a blank full-screen space.
constexpr std::chrono::milliseconds hide_after_fullscreen{800};

}  // namespace

bool setup(App& app, std::string& error) {
    if (const auto dir = app.platform.data_dir()) {
        app.state.state_path = *dir / state_file_name;
        app.state.persisted = load_persisted(*app.state.state_path);
    }
    // Comes after the load above, since last_url reads app.state.
    const url::Url start = choose_start_url(app.platform.launch_urls(), last_url(app.state));
    if (!build_main_window(app, start, error)) return false;
    restore_window_state(app);
    return true;
}

void handle_window_resized(App& app, std::string_view label) {
    if (label != main_label || !app.platform.has_window(main_label)) return;
    const bool fullscreen = app.platform.is_fullscreen(main_label).value_or(false);
    // exchange stores the new value and returns the old one, so the page is synced only when full
    // screen flips, not on every resize step. An unknown state counts as false.
    if (std::exchange(app.state.main_fullscreen, fullscreen) != fullscreen) {
        sync_page(app, main_label);
    }
}

bool handle_close_requested(App& app, std::string_view label) {
    if (label != main_label) return false;
    save_window_state(app);
    if (app.platform.is_fullscreen(main_label).value_or(false)) {
        app.platform.set_fullscreen(main_label, false);
        // The task holds app by reference, so app must outlive the delay.
        app.platform.after(hide_after_fullscreen, [&app] { app.platform.hide_window(main_label); });
    } else {
        app.platform.hide_window(main_label);
    }
    return true;
}

void handle_reopen(App& app) {
    reveal_main(app);
}

void handle_shutdown(App& app) {
    save_window_state(app);
}

void reveal_main(App& app) {
    if (!app.platform.has_window(main_label)) return;
    app.state.main_revealed = true;
    app.platform.unminimize_window(main_label);
    app.platform.show_window(main_label);
    app.platform.focus_window(main_label);
}

void open_in_main(App& app, std::string_view url) {
    if (!app.platform.has_window(main_label)) return;
    app.platform.navigate(main_label, url);
    reveal_main(app);
}

}  // namespace tallowmere
