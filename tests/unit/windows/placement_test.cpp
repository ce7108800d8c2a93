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
        const Placement got = place_window(c.saved, default_size, min_size, c.monitors);
        EXPECT_EQ(got.inner_size, c.expected.inner_size) << c.name;
        EXPECT_EQ(got.min_inner_size, c.expected.min_inner_size) << c.name;
        EXPECT_EQ(got.position, c.expected.position) << c.name;
        EXPECT_EQ(got.maximized, c.expected.maximized) << c.name;
    }
}

}  // namespace
}  // namespace tallowmere
