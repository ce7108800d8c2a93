#include "state/window_state_file.h"

#include <gtest/gtest.h>

#include "support/temp_dir.h"

namespace tallowmere {
namespace {

TEST(WindowStateFile, ReaderTakesWellFormedGeometryOnly) {
    struct Case {
        std::string text;
        bool valid;
        bool positioned;
    } cases[] = {
        {R"({"main":{"width":1200,"height":800,"maximized":true,"x":10,"y":-20}})", true, true},
        {R"({"main":{"width":1200,"height":800}})", true, false},
        {R"({"main":{"width":1200,"height":800,"x":5}})", true, false},
        {R"({"main":{"width":0,"height":800}})", false, false},
        {R"({"main":{"width":1200.5,"height":800}})", false, false},
        {R"({"main":{"width":"1200","height":800}})", false, false},
        {R"({"main":{"width":1200,"height":99999999}})", false, false},
        {R"({"page-1":{"width":1200,"height":800}})", false, false},
        {R"([1200,800])", false, false},
        {R"({"main":{"width":1200,"height":800})", false, false},
        {"", false, false},
    };
    for (const auto& c : cases) {
        const auto geometry = parse_window_state(c.text);
        EXPECT_EQ(geometry.has_value(), c.valid) << c.text;
        if (geometry) {
            EXPECT_EQ(geometry->position.has_value(), c.positioned) << c.text;
        }
    }
}

TEST(WindowStateFile, WhatIsSavedLoadsBack) {
    testing::TempDir dir;
    const auto file = dir.path() / ".window-state.json";
    for (const WindowGeometry& geometry : {WindowGeometry{{1500, 900}, Point{40, -30}, true},
                                           WindowGeometry{{961, 641}, {}, false}}) {
        ASSERT_TRUE(save_window_state(file, geometry));
        EXPECT_EQ(load_window_state(file), geometry);
    }
    EXPECT_FALSE(load_window_state(dir.path() / "missing.json"));
}

}  // namespace
}  // namespace tallowmere
