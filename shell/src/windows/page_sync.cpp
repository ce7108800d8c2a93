#include "windows/page_sync.h"

#include <nlohmann/json.hpp>

namespace tallowmere {

std::string sync_script(bool fullscreen, double zoom) {
    // Written by hand to keep "fullscreen" before "zoom"; the number in nlohmann's form.
    return "window.__tmDesktop && window.__tmDesktop.sync({\"fullscreen\":" +
           std::string(fullscreen ? "true" : "false") + ",\"zoom\":" + nlohmann::json(zoom).dump() +
           "})";
}

void sync_page(App& app, std::string_view label) {
    const bool fullscreen = app.platform.is_fullscreen(label).value_or(false);
    app.platform.evaluate_script(label, sync_script(fullscreen, zoom(app.state)));
}

std::string band_sync_script(ControlsBand band) {
    const nlohmann::json bands = {{"lightsLeft", band.right}, {"lightsRight", band.left}};
    return "window.__tmDesktop && window.__tmDesktop.sync(" + bands.dump() + ")";
}

}  // namespace tallowmere
