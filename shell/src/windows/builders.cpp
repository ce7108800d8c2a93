#include "windows/builders.h"

#include <chrono>
#include <utility>

#include "build_settings.h"
#include "windows/assets.h"
#include "windows/bridge_config.h"
#include "windows/user_agent.h"

namespace tallowmere {
namespace {

constexpr std::chrono::milliseconds reveal_delay{1500};

}  // namespace

void configure_webview(App& app, WindowSpec& spec, bool overlay,
                       const std::optional<std::string>& start) {
    spec.user_agent = user_agent(app.platform.engine_user_agent());
    spec.bridge_script = bridge_script(
        bridge_source(), bridge_config_json(spec.label, overlay, start, zoom(app.state)));
}

bool build_main_window(App& app, const url::Url& start, std::string& error) {
    WindowSpec spec;
    spec.label = main_label;
    spec.url = launch_page_url();
    spec.title = settings::product_name;
    spec.inner_size = main_inner_size;
    spec.min_inner_size = main_min_inner_size;
    spec.visible = false;
    spec.centred = true;
    spec.overlay_title_bar = true;
    configure_webview(app, spec, true, start.href());
    if (!app.platform.build_window(spec, error)) return false;

    app.platform.set_zoom(main_label, zoom(app.state));
    app.platform.after(reveal_delay, [&app] { reveal_main_once(app); });
    return true;
}

bool build_secondary_window(App& app, std::string_view label, std::string_view url,
                            std::string_view title) {
    WindowSpec spec;
    spec.label = label;
    spec.url = url;
    spec.title = title;
    spec.inner_size = secondary_inner_size;
    spec.min_inner_size = secondary_min_inner_size;
    configure_webview(app, spec, false, std::nullopt);
    std::string error;
    if (!app.platform.build_window(spec, error)) return false;
    app.platform.set_zoom(label, zoom(app.state));
    return true;
}

void reveal_main_once(App& app) {
    if (std::exchange(app.state.main_revealed, true)) return;
    if (!app.platform.has_window(main_label)) return;
    app.platform.show_window(main_label);
    app.platform.focus_window(main_label);
}

}  // namespace tallowmere
