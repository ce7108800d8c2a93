#include "windows/placement.h"

#include <algorithm>

#include "windows/controls_band.h"

namespace tallowmere {
namespace {

bool contains(const Rect& area, const Rect& part) {
    return part.x >= area.x && part.y >= area.y && part.x + part.width <= area.x + area.width &&
           part.y + part.height <= area.y + area.height;
}

// A saved place is worth going back to while the window's controls, and so the means to move
// it, are on a monitor that exists now; a monitor unplugged since would leave it out of reach.
// Gives that monitor's work area.
const Rect* monitor_holding_controls(Point position, const std::vector<Rect>& work_areas) {
    const Rect controls{position.x, position.y, static_cast<int>(band_width(most_window_controls)),
                        static_cast<int>(lights_bottom)};
    const auto found = std::find_if(work_areas.begin(), work_areas.end(),
                                    [&](const Rect& area) { return contains(area, controls); });
    return found == work_areas.end() ? nullptr : &*found;
}

Size fit(Size size, const Rect& area) {
    return {std::min(size.width, area.width), std::min(size.height, area.height)};
}

// Where the display server tells only whole monitors, panels and docks take a part of them it
// does not tell: the window leaves this much in each direction, room for a top bar with a dock
// beside or below it, or a bottom panel, so that wherever the compositor puts it, it is whole
// on screen.  Even a compositor that maximizes a large window by itself then keeps a normal
// size that fits, to return to.
constexpr int panel_allowance = 96;

Rect room_for_panels(const Rect& monitor) {
    return {monitor.x, monitor.y, std::max(monitor.width - panel_allowance, monitor.width / 2),
            std::max(monitor.height - panel_allowance, monitor.height / 2)};
}

// Centred, then pulled back so that the top-left corner, where the controls are, is on screen.
Point centre(Size size, const Rect& area) {
    return {area.x + std::max(0, (area.width - size.width) / 2),
            area.y + std::max(0, (area.height - size.height) / 2)};
}

}  // namespace

Placement place_window(const std::optional<WindowGeometry>& saved, Size default_size, Size min_size,
                       const std::vector<Rect>& work_areas, bool work_areas_known) {
    Placement placement;
    placement.inner_size = saved ? saved->size : default_size;
    placement.min_inner_size = min_size;
    placement.maximized = saved && saved->maximized;
    if (work_areas.empty()) return placement;

    // The compositor places the window: a saved place (from a run on X11) is not used.
    if (!work_areas_known) {
        const Rect usable = room_for_panels(work_areas.front());
        placement.min_inner_size = fit(min_size, usable);
        placement.inner_size = fit(placement.inner_size, usable);
        return placement;
    }

    // On a screen smaller than the minimum, the minimum gives way: the whole window on screen
    // matters more than the layout the minimum protects.
    if (saved && saved->position) {
        if (const Rect* monitor = monitor_holding_controls(*saved->position, work_areas)) {
            placement.min_inner_size = fit(min_size, *monitor);
            placement.inner_size = fit(placement.inner_size, *monitor);
            placement.position = saved->position;
            return placement;
        }
    }
    const Rect& primary = work_areas.front();
    placement.min_inner_size = fit(min_size, primary);
    placement.inner_size = fit(placement.inner_size, primary);
    placement.position = centre(placement.inner_size, primary);
    return placement;
}

}  // namespace tallowmere
