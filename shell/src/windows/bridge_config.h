#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "windows/controls_band.h"

namespace tallowmere {

// The marker in the bridge source that each window replaces with its configuration.
inline constexpr std::string_view bridge_config_marker = "/*__TM_CONFIG__*/ {}";

// The bridge configuration of one window as compact JSON with its keys in byte order; `band`
// gives the controls' bands an overlay window keeps clear.
std::string bridge_config_json(std::string_view label, bool overlay,
                               const std::optional<std::string>& start, double zoom,
                               ControlsBand band);

// The bridge source with every marker replaced by the configuration.
std::string bridge_script(std::string_view source, std::string_view config_json);

}  // namespace tallowmere
