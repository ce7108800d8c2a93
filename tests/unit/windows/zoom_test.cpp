/*
 * Checks how a zoom action turns a stored factor into the next one, and how a step reaches the
 * disk and the open windows. The table test works on a bare AppState. The others run step_zoom on
 * an App over a FakePlatform, with data_dir set to a temporary directory first, so load_persisted
 * can read the result back.
 */
#include "windows/zoom.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "app/app.h"
#include "state/app_state.h"
#include "state/desktop_state_file.h"
#include "support/fake_platform.h"
#include "support/state_test_files.h"
#include "support/temp_dir.h"

namespace tallowmere {
namespace {

using testing::FakePlatform;
using testing::TempDir;

TEST(Zoom, StepsThroughTheLadderFromWhatIsStored) {
    struct Case {
        std::optional<double> stored;
        ZoomAction action;
        double expected;
    } cases[] = {
        {1.0, ZoomAction::in, 1.1},    {1.0, ZoomAction::out, 0.9},
        {1.0, ZoomAction::reset, 1.0}, {1.75, ZoomAction::reset, 1.0},
        {2.0, ZoomAction::in, 2.0},                                    // the top holds
        {0.5, ZoomAction::out, 0.5},                                   // the bottom holds
        {1.05, ZoomAction::in, 1.1},                                   // no step: counts as 1.0
        {1.05, ZoomAction::out, 0.9},  {0.675, ZoomAction::in, 0.75},  // within 0.01 of 0.67
        {0.64, ZoomAction::out, 0.9},  // too far from 0.67 to be it: counts as 1.0
        {2.5, ZoomAction::in, 1.1},    // out of range reads as 1.0
        {0.3, ZoomAction::in, 1.1},    {std::nullopt, ZoomAction::out, 0.9},
    };
    for (const auto& c : cases) {
        AppState state;
        state.persisted.zoom = c.stored;
        // zoom() first settles the stored value on a usable factor, then next_zoom() moves from
        // there: 0.64 settles on 1.0, so out gives 0.9. In the failure message, -1 stands for
        // nothing stored.
        EXPECT_DOUBLE_EQ(next_zoom(zoom(state), c.action), c.expected)
            << (c.stored ? *c.stored : -1) << " action " << static_cast<int>(c.action);
    }
}

TEST(Zoom, StepReachesEveryWindowAfterTheFileHoldsIt) {
    TempDir dir;
    const auto file = dir.path() / std::string(state_file_name);
    FakePlatform platform;
    App app{platform, {}};
    app.state.data_dir = dir.path();
    for (const char* label : {"main", "page-1", "help"}) platform.add_window(label);
    // Only one window is fullscreen, so a flag shared by all windows would fail the script check
    // below.
    platform.window("page-1")->fullscreen = true;

    step_zoom(app, ZoomAction::in);
    step_zoom(app, ZoomAction::in);

    // Nothing is stored at the start, so two steps in go from 1.0 to 1.1 to 1.25.
    EXPECT_EQ(load_persisted(file).zoom, 1.25);
    for (const char* label : {"main", "page-1", "help"}) {
        const auto& w = *platform.window(label);
        EXPECT_DOUBLE_EQ(w.zoom, 1.25) << label;
        // Must stop the test here, since back() on an empty container is undefined.
        ASSERT_FALSE(w.scripts.empty()) << label;
        const bool fullscreen = std::string(label) == "page-1";
        EXPECT_EQ(w.scripts.back(),
                  std::string("window.__tmDesktop && window.__tmDesktop.sync({\"fullscreen\":") +
                      (fullscreen ? "true" : "false") + ",\"zoom\":1.25})")
            << label;
    }
}

TEST(Zoom, AStepThatChangesNothingStillWritesTheFile) {
    TempDir dir;
    const auto file = dir.path() / std::string(state_file_name);
    state_testing::write_bytes(file, R"({"lastUrl":null,"zoom":2.0})");
    FakePlatform platform;
    App app{platform, {}};
    app.state.data_dir = dir.path();
    app.state.persisted = load_persisted(file);
    // With the seeded file gone, the 2.0 read back below has to come from step_zoom, although the
    // factor was already at the top.
    std::filesystem::remove(file);

    step_zoom(app, ZoomAction::in);

    EXPECT_EQ(load_persisted(file).zoom, 2.0);
}

}  // namespace
}  // namespace tallowmere
