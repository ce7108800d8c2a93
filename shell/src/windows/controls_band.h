// The overlay title bar's window controls: a band at each top corner of an overlay window that
// pages keep clear, and the round buttons (close, minimize, maximize, and the one that opens the
// menus) drawn in them, as many on each side as the desktop's layout puts there
// (controls_layout.h).  The bridge gets the bands in its configuration; the platform draws the
// buttons from these numbers.
#pragma once

#include <cstddef>

#include "state/controls_layout.h"

namespace tallowmere {

// Both bands' height and the buttons' middle line, in points at zoom 1.
inline constexpr double lights_bottom = 46.0;
inline constexpr double lights_middle = 26.0;

// In full screen the controls come back while the pointer rests this close to the top edge,
// as GNOME's apps bring back their header bar, and go again once it leaves the bands.
inline constexpr double reveal_edge = 2.0;

// The buttons: circles the size of a GNOME header bar's window buttons, side by side, centred on
// the band's middle line, inset from the window's side edge and leaving as much again between
// them and the page's content.
inline constexpr int window_control_diameter = 24;
inline constexpr int window_control_gap = 6;
inline constexpr int window_controls_inset = 8;
inline constexpr int window_controls_top =
    static_cast<int>(lights_middle) - window_control_diameter / 2;
inline constexpr std::size_t most_window_controls = 4;

// The width of a side's band for its number of buttons: none where the side has none.
constexpr double band_width(std::size_t buttons) {
    if (buttons == 0) return 0.0;
    return static_cast<double>(2 * window_controls_inset +
                               static_cast<int>(buttons) * window_control_diameter +
                               (static_cast<int>(buttons) - 1) * window_control_gap);
}

// The two bands of a layout, in points at zoom 1: how far the left band reaches from the
// window's left edge (lightsRight to the page) and the right band from its right edge
// (lightsLeft).
struct ControlsBand {
    double left = 0.0;
    double right = 0.0;
    bool operator==(const ControlsBand&) const = default;
};

constexpr ControlsBand controls_band(const ControlsLayout& layout) {
    return {band_width(layout.left.size()), band_width(layout.right.size())};
}

static_assert(window_controls_top >= 0 &&
                  window_controls_top + window_control_diameter <= lights_bottom,
              "the buttons must fit the band's height");

}  // namespace tallowmere
