// Which buttons the overlay title bar shows on each side of the window, and in which order, as
// the desktop lays out its windows' own title bars: GTK's decoration layout, a string such as
// "appmenu:close" with the buttons of the left side before the colon and those of the right
// side after it.
#pragma once

#include <string_view>
#include <vector>

namespace tallowmere {

enum class WindowButton { close, minimize, maximize, menu };

struct ControlsLayout {
    // Each side from the window's left edge to its right.
    std::vector<WindowButton> left;
    std::vector<WindowButton> right;
    bool operator==(const ControlsLayout&) const = default;
};

// The layout of a decoration-layout string.  Every button at most once, at its first place;
// the window icon, spacers and names the shell does not know take no place.  The menu button is
// always there: where the string names no menu it stands at the right side's inner end, where
// GNOME's apps put their primary menu.
ControlsLayout controls_layout(std::string_view decoration_layout);

}  // namespace tallowmere
