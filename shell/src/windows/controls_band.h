// The overlay title bar's window controls: the band at the top left of an overlay window that
// pages keep clear, and the four round buttons (close, minimize, maximize, and the one that opens
// the menus) drawn in it.  The
// bridge gets the band in its configuration; the platform draws the buttons from these numbers.
#pragma once

namespace tallowmere {

// The band, in points at zoom 1.
inline constexpr double lights_right = 90.0;
inline constexpr double lights_bottom = 46.0;
inline constexpr double lights_middle = 26.0;

// The buttons: four circles side by side, centred on the band's middle line.
inline constexpr int window_control_count = 4;
inline constexpr int window_control_diameter = 16;
inline constexpr int window_control_gap = 5;
inline constexpr int window_controls_left = 10;
inline constexpr int window_controls_top =
    static_cast<int>(lights_middle) - window_control_diameter / 2;
inline constexpr int window_controls_width = window_control_count * window_control_diameter +
                                             (window_control_count - 1) * window_control_gap;

static_assert(window_controls_left + window_controls_width <= lights_right,
              "the buttons must fit the band's width");
static_assert(window_controls_top >= 0 &&
                  window_controls_top + window_control_diameter <= lights_bottom,
              "the buttons must fit the band's height");

}  // namespace tallowmere
