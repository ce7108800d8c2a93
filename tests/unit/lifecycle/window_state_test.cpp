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

// A 1366 x 768 laptop screen as Wayland tells it: the whole monitor, panels unknown.
struct WaylandLaptop {};

struct Shell {
    testing::FakePlatform platform;
    App app{platform, {.work_areas_known = true}};
    explicit Shell(const std::filesystem::path& dir) { start(dir); }
    Shell(const std::filesystem::path& dir, WaylandLaptop) {
        platform.monitors = {{0, 0, 1366, 768}};
        app.facts.work_areas_known = false;
        start(dir);
    }
    void start(const std::filesystem::path& dir) {
        app.facts.data_folder = dir;
        std::string error;
        EXPECT_TRUE(setup(app, {}, error)) << error;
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
    // Built in that place, before it is shown at start: it does not jump there afterwards.
    const WindowOptions& built = second.main().options;
    EXPECT_EQ((WindowGeometry{built.inner_size, built.position, built.maximized}), saved);
    EXPECT_TRUE(second.main().visible);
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

// Where the compositor places windows, the place saved on X11 is not used, and no write of
// the run drops it: the next run on X11 goes back there.
TEST(WindowState, APlaceSavedOnX11OutlivesARunOnWayland) {
    testing::TempDir dir;
    ASSERT_TRUE(
        save_window_state(dir.path() / ".window-state.json", {{1000, 600}, Point{40, 30}, false}));
    {
        Shell wayland(dir.path(), WaylandLaptop{});
        EXPECT_EQ(wayland.main().options.position, std::nullopt);
        wayland.main().geometry.size = {1100, 650};
        handle_window_resized(wayland.app, "main");
        wayland.platform.advance(1s);
        EXPECT_EQ(file_in(dir), (WindowGeometry{{1100, 650}, Point{40, 30}, false}));
        wayland.main().geometry.maximized = true;
        handle_shutdown(wayland.app);
        EXPECT_EQ(file_in(dir), (WindowGeometry{{1100, 650}, Point{40, 30}, true}));
    }
    Shell x11(dir.path());
    EXPECT_EQ(x11.main().options.position, (Point{40, 30}));
}

// A compositor may maximize a large new window by itself.  What is kept at quit is the state
// the user left, and the normal size kept with a maximize the user never undid still fits the
// screen with room for its panels, so that leaving the maximize later puts no edge off screen.
TEST(WindowState, AFirstStartMaximizeByTheCompositorKeepsASizeThatFits) {
    for (const bool user_keeps_it : {true, false}) {
        testing::TempDir dir;
        Shell run(dir.path(), WaylandLaptop{});
        run.main().geometry.maximized = true;
        handle_window_resized(run.app, "main");
        if (!user_keeps_it) run.main().geometry.maximized = false;
        handle_shutdown(run.app);
        const auto kept = file_in(dir);
        ASSERT_TRUE(kept);
        EXPECT_EQ(kept->maximized, user_keeps_it);
        EXPECT_LE(kept->size.width, 1366 - 96) << "maximize kept: " << user_keeps_it;
        EXPECT_LE(kept->size.height, 768 - 96) << "maximize kept: " << user_keeps_it;
        EXPECT_EQ(kept->position, std::nullopt);
    }
}

}  // namespace
}  // namespace tallowmere
