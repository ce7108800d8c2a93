#include "desktop/color_scheme.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>

namespace tallowmere {
namespace {

TEST(Appearance, ThePortalsStatedPreferenceWinsOverGtksSetting) {
    struct Case {
        bool toolkit_dark;
        std::optional<std::int64_t> portal;
        bool dark;
    } cases[] = {
        // No portal: GTK's setting alone.
        {false, std::nullopt, false},
        {true, std::nullopt, true},
        // The portal has no preference: GTK's setting still decides.
        {false, 0, false},
        {true, 0, true},
        // The portal prefers dark or light, whatever GTK says.
        {false, 1, true},
        {true, 1, true},
        {false, 2, false},
        {true, 2, false},
        // Values outside the three the portal defines are no preference, not a scheme.
        {true, 3, true},
        {false, 3, false},
        {true, -1, true},
        {false, 0x100000001, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(
            prefers_dark({.toolkit_prefers_dark = c.toolkit_dark, .portal_color_scheme = c.portal}),
            c.dark)
            << "toolkit dark " << c.toolkit_dark << ", portal "
            << (c.portal ? std::to_string(*c.portal) : "none");
    }
}

}  // namespace
}  // namespace tallowmere
