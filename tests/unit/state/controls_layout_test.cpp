#include "state/controls_layout.h"

#include <gtest/gtest.h>

#include "windows/controls_band.h"

namespace tallowmere {
namespace {

using enum WindowButton;

struct LayoutCase {
    const char* setting;
    ControlsLayout layout;
};

TEST(ControlsLayout, FollowsTheDecorationLayout) {
    const LayoutCase cases[] = {
        // The menu named nowhere stands at the right side's inner end.
        {"close,minimize,maximize:", {{close, minimize, maximize}, {menu}}},
        {"appmenu:close", {{menu}, {close}}},
        {":minimize,maximize,close", {{}, {menu, minimize, maximize, close}}},
        {"menu:close", {{menu}, {close}}},
        {"menu:minimize,maximize,close", {{menu}, {minimize, maximize, close}}},
        {"close:menu", {{close}, {menu}}},
        {"", {{}, {menu}}},
        {":", {{}, {menu}}},
        // No colon: every button on the left.
        {"close,maximize", {{close, maximize}, {menu}}},
        {"icon,spacer:close", {{}, {menu, close}}},
        {"icon:minimize,spacer,maximize,close", {{}, {menu, minimize, maximize, close}}},
        {"frobnicate,close:shade,above,stick", {{close}, {menu}}},
        {" close , minimize :\tmaximize ", {{close, minimize}, {menu, maximize}}},
        {"close,close:close,menu,appmenu", {{close}, {menu}}},
        {"menu,appmenu:close", {{menu}, {close}}},
        // A second colon is no side of its own; what follows it names nothing the shell knows.
        {"close:minimize:maximize", {{close}, {menu}}},
        {",,close,,:,", {{close}, {menu}}},
    };
    for (const auto& [setting, layout] : cases) {
        EXPECT_EQ(controls_layout(setting), layout) << '"' << setting << '"';
    }
}

TEST(ControlsLayout, EachSidesBandHoldsItsButtonsAndIsNoneWithout) {
    EXPECT_EQ(controls_band(controls_layout(":minimize,maximize,close")),
              (ControlsBand{0.0, band_width(4)}));
    const auto band = controls_band(controls_layout("close,minimize,maximize:"));
    EXPECT_EQ(band.left, band_width(3));
    EXPECT_EQ(band.right, band_width(1));
    for (std::size_t count = 1; count <= most_window_controls; ++count) {
        const double buttons =
            static_cast<double>(count * window_control_diameter + (count - 1) * window_control_gap);
        EXPECT_EQ(band_width(count), buttons + 2 * window_controls_inset);
    }
}

}  // namespace
}  // namespace tallowmere
