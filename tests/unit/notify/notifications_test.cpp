/*
 * Hides and minimizes the main window of a fake platform, runs the click handler, and checks that
 * the window is visible, focused and restored, and that the app's state marks it as revealed.
 */
#include "notify/notifications.h"

#include <gtest/gtest.h>

#include "support/fake_platform.h"

namespace tallowmere {
namespace {

TEST(Notifications, AClickBringsTheHiddenMainWindowBack) {
    testing::FakePlatform platform;
    App app{platform, {}};
    std::string error;
    WindowOptions options;
    options.label = "main";
    options.visible = false;
    platform.build_window(options, error);
    platform.window("main")->minimized = true;
    handle_notification_clicked(app);
    const auto& main = *platform.window("main");
    EXPECT_TRUE(main.visible && main.focused && !main.minimized);
    EXPECT_TRUE(app.state.main_revealed);
}

}  // namespace
}  // namespace tallowmere
