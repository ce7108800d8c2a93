#include "lifecycle/window_state.h"

#include <gtest/gtest.h>

#include <fstream>

#include "lifecycle/lifecycle.h"
#include "lifecycle/setup.h"
#include "support/fake_platform.h"
#include "support/temp_dir.h"

namespace tallowmere {
namespace {

using namespace std::chrono_literals;

struct Shell {
    testing::FakePlatform platform;
    App app{platform, {}};
    explicit Shell(const std::filesystem::path& dir) {
        platform.data_directory = dir;
        std::string error;
        EXPECT_TRUE(setup(app, error)) << error;
    }
    testing::FakeWindow& main() { return *platform.window("main"); }
};

std::optional<WindowGeometry> file_in(const testing::TempDir& dir) {
    return load_window_state(dir.path() / ".window-state.json");
}

TEST(WindowState, GeometrySavedAtCloseComesBackAtTheNextStart) {
    testing::TempDir dir;
    const WindowGeometry saved{{1500, 900}, Point{40, 30}, true};
    {
        Shell first(dir.path());
        first.main().geometry = saved;
        handle_close_requested(first.app, "main");
    }
    Shell second(dir.path());
    EXPECT_EQ(second.main().geometry, saved);
    EXPECT_FALSE(second.main().visible);
}

TEST(WindowState, ADamagedFileLeavesTheFirstPlacement) {
    testing::TempDir dir;
    std::ofstream(dir.path() / ".window-state.json") << "{\"main\":";
    Shell run(dir.path());
    EXPECT_EQ(run.main().geometry, (WindowGeometry{{1360, 880}, Point{280, 160}, false}));
}

TEST(WindowState, WrittenOnceTheWindowHasBeenStillForASecond) {
    testing::TempDir dir;
    Shell run(dir.path());
    for (int step = 1; step <= 5; ++step) {
        run.main().geometry.position = Point{100 + step, 50};
        handle_window_moved(run.app, "main");
        run.platform.advance(400ms);
    }
    EXPECT_FALSE(file_in(dir)) << "written while still moving";
    run.platform.advance(600ms);
    ASSERT_TRUE(file_in(dir));
    EXPECT_EQ(file_in(dir)->position, (Point{105, 50}));

    run.main().geometry.size = {1200, 700};
    handle_window_resized(run.app, "main");
    run.platform.advance(1s);
    EXPECT_EQ(file_in(dir)->size, (Size{1200, 700}));
}

TEST(WindowState, WrittenAtShutdownAndOnlyForTheMainWindow) {
    testing::TempDir dir;
    Shell run(dir.path());
    run.main().geometry = {{1000, 700}, Point{5, 6}, false};
    handle_window_moved(run.app, "page-1");
    handle_window_resized(run.app, "help");
    run.platform.advance(5s);
    EXPECT_FALSE(file_in(dir));
    handle_shutdown(run.app);
    EXPECT_EQ(file_in(dir), run.main().geometry);
}

}  // namespace
}  // namespace tallowmere
