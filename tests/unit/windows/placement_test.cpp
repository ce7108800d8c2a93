#include "windows/placement.h"

#include <gtest/gtest.h>

namespace tallowmere {
namespace {

constexpr Size default_size{1360, 880};
constexpr Size min_size{960, 640};

struct Case {
    const char* name;
    std::optional<WindowGeometry> saved;
    std::vector<Rect> monitors;
    Placement expected;
};

TEST(Placement, TheWholeWindowIsOnAScreenThatExists) {
    const Rect full_hd{0, 0, 1920, 1080};
    const Rect laptop{0, 0, 1366, 768};
    const Rect netbook{0, 0, 1024, 600};
    const Rect with_panel{0, 32, 1920, 1048};
    const Rect right_monitor{1920, 0, 2560, 1440};
    const Case cases[] = {
        {"first start: centred", {}, {full_hd}, {{1360, 880}, {960, 640}, Point{280, 100}, false}},
        {"first start: below the top panel",
         {},
         {with_panel},
         {{1360, 880}, {960, 640}, Point{280, 116}, false}},
        {"a laptop screen: shrunk to fit",
         {},
         {laptop},
         {{1360, 768}, {960, 640}, Point{3, 0}, false}},
        {"smaller than the minimum: the minimum gives way",
         {},
         {netbook},
         {{1024, 600}, {960, 600}, Point{0, 0}, false}},
        {"centred on the primary monitor",
         {},
         {right_monitor, full_hd},
         {{1360, 880}, {960, 640}, Point{2520, 280}, false}},
        {"a saved place on screen is kept",
         WindowGeometry{{1000, 700}, Point{1950, 40}, true},
         {full_hd, right_monitor},
         {{1000, 700}, {960, 640}, Point{1950, 40}, true}},
        {"a saved place on a monitor gone since: centred",
         WindowGeometry{{1000, 700}, Point{2200, 40}, false},
         {full_hd},
         {{1000, 700}, {960, 640}, Point{460, 190}, false}},
        {"controls off the top: centred",
         WindowGeometry{{1000, 700}, Point{100, -10}, false},
         {full_hd},
         {{1000, 700}, {960, 640}, Point{460, 190}, false}},
        {"a saved size larger than the screen now",
         WindowGeometry{{2400, 1300}, Point{0, 0}, false},
         {laptop},
         {{1366, 768}, {960, 640}, Point{0, 0}, false}},
        {"no saved position (Wayland): centred",
         WindowGeometry{{1000, 700}, {}, true},
         {full_hd},
         {{1000, 700}, {960, 640}, Point{460, 190}, true}},
        {"monitors unknown: the window manager places it",
         WindowGeometry{{1000, 700}, Point{10, 10}, false},
         {},
         {{1000, 700}, {960, 640}, {}, false}},
    };
    for (const Case& c : cases) {
        const Placement got = place_window(c.saved, default_size, min_size, c.monitors, true);
        EXPECT_EQ(got.inner_size, c.expected.inner_size) << c.name;
        EXPECT_EQ(got.min_inner_size, c.expected.min_inner_size) << c.name;
        EXPECT_EQ(got.position, c.expected.position) << c.name;
        EXPECT_EQ(got.maximized, c.expected.maximized) << c.name;
    }
}

// Where the display server tells only whole monitors (Wayland), panels take an unknown part of
// them and the compositor chooses the place: the window leaves room for panels and docks, and
// a saved place is not used (nor dropped from the file: see the window state's tests).
TEST(Placement, WithoutWorkAreasTheWindowLeavesRoomForPanels) {
    struct Row {
        const char* name;
        std::optional<WindowGeometry> saved;
        Rect monitor;  // logical pixels, as the display server tells them
        bool work_areas_known;
        Placement expected;
    };
    const Rect full_hd{0, 0, 1920, 1080};
    const Rect laptop{0, 0, 1366, 768};
    const Rect netbook{0, 0, 1024, 600};
    const Rect laptop_below_panel{0, 32, 1366, 736};
    const Rect hidpi_2560x1600_at_2{0, 0, 1280, 800};
    const Rect hidpi_3840x2160_at_2{0, 0, 1920, 1080};
    const Rect hidpi_2736x1824_at_1_5{0, 0, 1824, 1216};
    const Row rows[] = {
        {"first start, room to spare", {}, full_hd, false, {{1360, 880}, {960, 640}, {}, false}},
        {"first start on a laptop", {}, laptop, false, {{1270, 672}, {960, 640}, {}, false}},
        {"first start on a netbook", {}, netbook, false, {{928, 504}, {928, 504}, {}, false}},
        {"X11 on the same laptop: its work area, placed",
         {},
         laptop_below_panel,
         true,
         {{1360, 736}, {960, 640}, Point{3, 32}, false}},
        {"HiDPI 2560 x 1600 at scale 2",
         {},
         hidpi_2560x1600_at_2,
         false,
         {{1184, 704}, {960, 640}, {}, false}},
        {"HiDPI 3840 x 2160 at scale 2",
         {},
         hidpi_3840x2160_at_2,
         false,
         {{1360, 880}, {960, 640}, {}, false}},
        {"HiDPI 2736 x 1824 at scale 1.5",
         {},
         hidpi_2736x1824_at_1_5,
         false,
         {{1360, 880}, {960, 640}, {}, false}},
        {"a saved size larger than the laptop: shrunk, the saved place unused",
         WindowGeometry{{2400, 1300}, Point{0, 0}, false},
         laptop,
         false,
         {{1270, 672}, {960, 640}, {}, false}},
        {"a saved place from X11 is not used",
         WindowGeometry{{1000, 600}, Point{40, 30}, false},
         laptop,
         false,
         {{1000, 600}, {960, 640}, {}, false}},
        {"saved maximized: maximized, and its normal size fits too",
         WindowGeometry{{1360, 880}, {}, true},
         laptop,
         false,
         {{1270, 672}, {960, 640}, {}, true}},
        {"a saved size that fits with room for panels stays",
         WindowGeometry{{1270, 672}, {}, false},
         laptop,
         false,
         {{1270, 672}, {960, 640}, {}, false}},
    };
    for (const Row& r : rows) {
        const Placement got =
            place_window(r.saved, default_size, min_size, {r.monitor}, r.work_areas_known);
        EXPECT_EQ(got.inner_size, r.expected.inner_size) << r.name;
        EXPECT_EQ(got.min_inner_size, r.expected.min_inner_size) << r.name;
        EXPECT_EQ(got.position, r.expected.position) << r.name;
        EXPECT_EQ(got.maximized, r.expected.maximized) << r.name;
    }
}

}  // namespace
}  // namespace tallowmere
