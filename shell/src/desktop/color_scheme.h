#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tallowmere {

// What the desktop says about light and dark, from the places a Linux desktop says it.
struct DesktopAppearance {
    // GTK's gtk-application-prefer-dark-theme as the desktop set it (settings.ini, XSETTINGS),
    // never a value the shell put there itself.
    bool toolkit_prefers_dark = false;
    // GTK's gtk-theme-name as the desktop set it ("Adwaita-dark" on a desktop that chose a dark
    // theme rather than a dark preference).
    std::string toolkit_theme;
    // The GTK_THEME environment variable ("Adwaita:dark"); empty where it is not set.
    std::string forced_theme;
    // The settings portal's org.freedesktop.appearance color-scheme; empty while no portal
    // has answered (none runs, it timed out, or its reply could not be read as a number).
    std::optional<std::int64_t> portal_color_scheme;
};

// Whether a theme name stands for a dark theme: GTK's ":dark" variant ("Adwaita:dark") or a
// theme whose name ends in "-dark" ("Adwaita-dark", "Yaru-dark"), in any case.
bool theme_is_dark(std::string_view theme);

// Whether the shell asks its pages for the dark scheme. A dark theme comes first, whether
// GTK_THEME or the desktop's theme name gives it: GTK draws the window's own widgets dark then,
// whatever else is said, and the page agrees with them. The portal speaks for the whole
// desktop, so a preference it states (1 dark, 2 light) wins over GTK's dark preference; "no
// preference" (0), a value newer than this code knows, or no portal at all leave the choice to
// GTK's setting, which is what desktops without a portal use.
bool prefers_dark(const DesktopAppearance& desktop);

}  // namespace tallowmere
