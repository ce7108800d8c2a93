#include "desktop/color_scheme.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>

namespace tallowmere {
namespace {

TEST(Appearance, ThePortalsStatedPreferenceWinsOverGtksSetting) {
    struct Case {
        bool toolkit_dark;
        std::optional<std::int64_t> portal;
        bool dark;
    } cases[] = {
        // No portal: GTK's setting alone.
        {false, std::nullopt, false},
        {true, std::nullopt, true},
        // The portal has no preference: GTK's setting still decides.
        {false, 0, false},
        {true, 0, true},
        // The portal prefers dark or light, whatever GTK says.
        {false, 1, true},
        {true, 1, true},
        {false, 2, false},
        {true, 2, false},
        // Values outside the three the portal defines are no preference, not a scheme.
        {true, 3, true},
        {false, 3, false},
        {true, -1, true},
        {false, 0x100000001, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(prefers_dark({.toolkit_prefers_dark = c.toolkit_dark,
                                .toolkit_theme = {},
                                .forced_theme = {},
                                .portal_color_scheme = c.portal}),
                  c.dark)
            << "toolkit dark " << c.toolkit_dark << ", portal "
            << (c.portal ? std::to_string(*c.portal) : "none");
    }
}

TEST(Appearance, ADarkThemeNameCountsAsTheDarkPreference) {
    struct Case {
        std::string_view theme;
        bool dark;
    } cases[] = {
        {"Adwaita:dark", true},      {"Adwaita-dark", true}, {"Yaru-Dark", true},
        {"HighContrast:DARK", true}, {"Adwaita", false},     {"Adwaita:light", false},
        {"Darkroom", false},         {"dark", false},        {"", false},
    };
    for (const auto& c : cases) EXPECT_EQ(theme_is_dark(c.theme), c.dark) << c.theme;
}

TEST(Appearance, ADarkThemeWinsOverThePortal) {
    struct Case {
        std::string toolkit_theme;
        std::string forced_theme;
        std::optional<std::int64_t> portal;
        bool dark;
    } cases[] = {
        // GTK_THEME draws the window dark, so the page follows it even against the portal.
        {"Adwaita", "Adwaita:dark", std::nullopt, true},
        {"Adwaita", "Adwaita:dark", 2, true},
        {"Adwaita-dark", "Adwaita", 0, true},
        // So does a dark theme the desktop names: GTK draws with it all the same.
        {"Adwaita-dark", "", std::nullopt, true},
        {"Adwaita-dark", "", 0, true},
        {"Adwaita-dark", "", 2, true},
        {"Adwaita", "Adwaita", std::nullopt, false},
        {"Adwaita", "", 1, true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(prefers_dark({.toolkit_prefers_dark = false,
                                .toolkit_theme = c.toolkit_theme,
                                .forced_theme = c.forced_theme,
                                .portal_color_scheme = c.portal}),
                  c.dark)
            << "theme " << c.toolkit_theme << ", GTK_THEME " << c.forced_theme << ", portal "
            << (c.portal ? std::to_string(*c.portal) : "none");
    }
}

}  // namespace
}  // namespace tallowmere
