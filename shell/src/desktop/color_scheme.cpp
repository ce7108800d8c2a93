#include "desktop/color_scheme.h"

namespace tallowmere {

namespace {

constexpr std::int64_t portal_prefers_dark = 1;
constexpr std::int64_t portal_prefers_light = 2;

}  // namespace

bool prefers_dark(const DesktopAppearance& desktop) {
    if (desktop.portal_color_scheme == portal_prefers_dark) return true;
    if (desktop.portal_color_scheme == portal_prefers_light) return false;
    return desktop.toolkit_prefers_dark;
}

}  // namespace tallowmere
