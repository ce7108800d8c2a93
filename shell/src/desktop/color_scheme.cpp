#include "desktop/color_scheme.h"

#include <algorithm>
#include <cctype>

namespace tallowmere {

namespace {

constexpr std::int64_t portal_prefers_dark = 1;
constexpr std::int64_t portal_prefers_light = 2;

bool ends_with_ignoring_case(std::string_view text, std::string_view end) {
    if (text.size() < end.size()) return false;
    return std::equal(end.begin(), end.end(), text.end() - static_cast<long>(end.size()),
                      [](char a, char b) {
                          return std::tolower(static_cast<unsigned char>(a)) ==
                                 std::tolower(static_cast<unsigned char>(b));
                      });
}

}  // namespace

bool theme_is_dark(std::string_view theme) {
    return ends_with_ignoring_case(theme, ":dark") || ends_with_ignoring_case(theme, "-dark");
}

bool prefers_dark(const DesktopAppearance& desktop) {
    if (theme_is_dark(desktop.forced_theme) || theme_is_dark(desktop.toolkit_theme)) return true;
    if (desktop.portal_color_scheme == portal_prefers_dark) return true;
    if (desktop.portal_color_scheme == portal_prefers_light) return false;
    return desktop.toolkit_prefers_dark;
}

}  // namespace tallowmere
