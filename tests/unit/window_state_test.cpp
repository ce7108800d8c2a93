#include "app/window_state.h"

#include <gtest/gtest.h>

#include <fstream>

#include "app/lifecycle.h"
#include "fake_platform.h"
#include "temp_dir.h"

namespace tallowmere {
namespace {

TEST(WindowState, ReaderTakesWellFormedGeometryOnly) {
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
            EXPECT_EQ(geometry->x.has_value(), c.positioned) << c.text;
        }
    }
}

TEST(WindowState, OnlyTheMainWindowIsTracked) {
    EXPECT_TRUE(is_tracked_window("main"));
    for (auto label : {"page-1", "help", "Main", ""}) EXPECT_FALSE(is_tracked_window(label));
}

TEST(WindowState, GeometrySavedAtCloseComesBackAtTheNextStart) {
    testing::TempDir dir;
    WindowGeometry saved{{1500, 900}, 40, 30, true};
    {
        testing::FakePlatform platform;
        platform.data_directory = dir.path();
        App app{platform, {}};
        std::string error;
        ASSERT_TRUE(setup(app, error));
        platform.window("main")->geometry = saved;
        handle_close_requested(app, "main");
    }
    ASSERT_TRUE(std::filesystem::exists(dir.path() / ".window-state.json"));
    testing::FakePlatform platform;
    platform.data_directory = dir.path();
    App app{platform, {}};
    std::string error;
    ASSERT_TRUE(setup(app, error));
    const auto& restored = platform.window("main")->geometry;
    ASSERT_TRUE(restored);
    EXPECT_EQ(restored->size.width, 1500);
    EXPECT_EQ(restored->size.height, 900);
    EXPECT_EQ(restored->x, 40);
    EXPECT_EQ(restored->y, 30);
    EXPECT_TRUE(restored->maximized);
    EXPECT_FALSE(platform.window("main")->visible);
}

TEST(WindowState, ADamagedFileLeavesTheDefaults) {
    testing::TempDir dir;
    std::ofstream(dir.path() / ".window-state.json") << "{\"main\":";
    testing::FakePlatform platform;
    platform.data_directory = dir.path();
    App app{platform, {}};
    std::string error;
    ASSERT_TRUE(setup(app, error));
    EXPECT_FALSE(platform.window("main")->geometry);
}

}  // namespace
}  // namespace tallowmere
