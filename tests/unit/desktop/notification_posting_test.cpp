#include "desktop/notification_posting.h"

#include <gtest/gtest.h>

#include "support/fake_platform.h"

namespace tallowmere {
namespace {

TEST(Notifications, AClickBringsTheHiddenMainWindowBack) {
    testing::FakePlatform platform;
    App app{platform, {}};
    auto& hidden = platform.add_window("main");
    hidden.visible = false;
    hidden.minimized = true;
    handle_notification_clicked(app);
    const auto& main = *platform.window("main");
    EXPECT_TRUE(main.visible && main.focused && !main.minimized);
    EXPECT_TRUE(app.state.main_window.revealed);
}

}  // namespace
}  // namespace tallowmere
