#include "windows/bridge_config.h"

#include <nlohmann/json.hpp>

#include "build_settings.h"
#include "policy/policy.h"

namespace tallowmere {

std::string bridge_config_json(std::string_view label, bool overlay,
                               const std::optional<std::string>& start, double zoom,
                               ControlsBand band) {
    // nlohmann's object keeps its keys sorted byte-wise and writes doubles in their shortest
    // form with a fraction ("46.0"), which is the form pages are given.
    nlohmann::json config = {
        {"defaultStart", default_start_url()},
        {"label", label},
        {"lightsBottom", lights_bottom},
        // The right band's width, from the window's right edge to the band's left end.
        {"lightsLeft", band.right},
        {"lightsMiddle", lights_middle},
        // Where the left band ends, from the window's left edge.
        {"lightsRight", band.left},
        {"overlay", overlay},
        {"platform", "linux"},
        {"start", start ? nlohmann::json(*start) : nlohmann::json(nullptr)},
        {"version", settings::version},
        {"zoom", zoom},
    };
    return config.dump();
}

std::string bridge_script(std::string_view source, std::string_view config_json) {
    std::string script;
    script.reserve(source.size() + config_json.size());
    std::size_t from = 0;
    for (auto at = source.find(bridge_config_marker); at != std::string_view::npos;
         at = source.find(bridge_config_marker, from)) {
        script.append(source.substr(from, at - from));
        script.append(config_json);
        // The search goes on in the source, behind the marker, so marker text inside the
        // configuration is never replaced in turn.
        from = at + bridge_config_marker.size();
    }
    // Without a marker, from is still 0 and the whole source is copied unchanged.
    script.append(source.substr(from));
    return script;
}

}  // namespace tallowmere
