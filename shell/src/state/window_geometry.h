// Sizes and places of windows on the screen, in logical pixels.
#pragma once

#include <optional>

namespace tallowmere {

struct Size {
    int width = 0;
    int height = 0;
    friend bool operator==(const Size&, const Size&) = default;
};

struct Point {
    int x = 0;
    int y = 0;
    friend bool operator==(const Point&, const Point&) = default;
};

struct Rect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    friend bool operator==(const Rect&, const Rect&) = default;
};

// A window's geometry as it comes back after a restart: the size and place it has when neither
// maximized nor in full screen, and whether it is maximized.
struct WindowGeometry {
    Size size;
    std::optional<Point> position;  // only where the display server lets us place windows
    bool maximized = false;
    friend bool operator==(const WindowGeometry&, const WindowGeometry&) = default;
};

}  // namespace tallowmere
