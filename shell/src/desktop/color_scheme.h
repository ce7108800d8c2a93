#pragma once

#include <cstdint>
#include <optional>

namespace tallowmere {

// What the desktop says about light and dark, from the two places a Linux desktop says it.
struct DesktopAppearance {
    // GTK's gtk-application-prefer-dark-theme as the desktop set it (settings.ini, XSETTINGS),
    // never a value the shell put there itself.
    bool toolkit_prefers_dark = false;
    // The settings portal's org.freedesktop.appearance color-scheme; empty while no portal
    // has answered (none runs, it timed out, or its reply could not be read as a number).
    std::optional<std::int64_t> portal_color_scheme;
};

// Whether the shell asks its pages for the dark scheme. The portal speaks for the whole
// desktop, so a preference it states (1 dark, 2 light) wins over GTK's setting; "no
// preference" (0), a value newer than this code knows, or no portal at all leave the choice to
// GTK's setting, which is what desktops without a portal use.
bool prefers_dark(const DesktopAppearance& desktop);

}  // namespace tallowmere
