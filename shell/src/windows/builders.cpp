#include "windows/builders.h"

#include "build_settings.h"
#include "windows/assets.h"
#include "windows/bridge_config.h"
#include "windows/launch_background.h"
#include "windows/main_window.h"
#include "windows/user_agent.h"

namespace tallowmere {
void configure_webview(App& app, WindowOptions& options, bool overlay,
                       const std::optional<std::string>& start) {
    options.user_agent = user_agent(app.platform.engine_user_agent());
    // Only an overlay window has buttons over its page to keep clear.
    const ControlsBand band = overlay ? controls_band(options.controls) : ControlsBand{};
    options.bridge_script = bridge_script(
        bridge_source(), bridge_config_json(options.label, overlay, start, zoom(app.state), band));
}

bool build_main_window(App& app, const url::Url& start, const Placement& placement,
                       std::string& error) {
    WindowOptions options;
    options.label = main_label;
    options.url = launch_page_url();
    options.title = settings::product_name;
    options.inner_size = placement.inner_size;
    options.min_inner_size = placement.min_inner_size;
    options.position = placement.position;
    options.maximized = placement.maximized;
    // Shown at once, in the launch page's colour while the engine starts; a start at login
    // waits for reveal_main.
    options.visible = !app.state.main_window.start_hidden;
    options.overlay_title_bar = true;
    options.controls = controls_layout(app.platform.decoration_layout());
    // The launch page's first request (its reachability probe) and then the start page go to
    // the start page's server: the connection is opened while the web process starts.
    options.connect_ahead_to = start.href();
    options.backdrop = launch_background;
    configure_webview(app, options, true, start.href());
    if (!app.platform.build_window(options, error)) return false;
    app.state.main_window.revealed = options.visible;

    app.platform.set_page_zoom(main_label, zoom(app.state));
    return true;
}

bool build_secondary_window(App& app, std::string_view label, std::string_view url,
                            std::string_view title) {
    WindowOptions options;
    options.label = label;
    options.url = url;
    options.title = title;
    options.inner_size = secondary_inner_size;
    options.min_inner_size = secondary_min_inner_size;
    // Secondary windows show the same service as the main window: one engine process serves
    // them all, instead of one more process of some 50 MB for each window.
    options.share_process_with = main_label;
    configure_webview(app, options, false, std::nullopt);
    std::string error;
    if (!app.platform.build_window(options, error)) return false;
    app.platform.set_page_zoom(label, zoom(app.state));
    return true;
}

}  // namespace tallowmere
