#include "desktop/keeps_running_notice.h"

#include <gtest/gtest.h>

#include "build_settings.h"
#include "desktop/notification_posting.h"
#include "lifecycle/lifecycle.h"
#include "support/fake_platform.h"
#include "windows/main_window.h"

namespace tallowmere {
namespace {

// What was posted after the main window was closed and shown again once for each entry of
// `hosts`, which says whether a panel showed the status icon at that close.
std::vector<testing::FakePlatform::Notification> after_closes(const std::vector<bool>& hosts) {
    testing::FakePlatform platform;
    App app{platform, {}};
    platform.add_window("main").visible = true;
    for (const bool host : hosts) {
        platform.status_icon_host = host;
        EXPECT_TRUE(handle_close_requested(app, main_label));
        reveal_main(app);
    }
    return platform.notifications;
}

TEST(KeepsRunningNotice, OnlyTheFirstCloseWithoutAPanelSaysSo) {
    struct Case {
        const char* name;
        std::vector<bool> hosts;
        bool said;
    };
    for (const auto& c : std::vector<Case>{
             {"no panel, closed three times", {false, false, false}, true},
             {"a panel at every close", {true, true}, false},
             {"a panel at the first close, gone at the second", {true, false}, false},
             {"a panel that came after the first close", {false, true}, true},
         }) {
        SCOPED_TRACE(c.name);
        const auto posted = after_closes(c.hosts);
        ASSERT_EQ(posted.size(), c.said ? 1u : 0u);
        if (!c.said) continue;
        EXPECT_EQ(posted[0].title, keeps_running_title());
        EXPECT_EQ(posted[0].body, keeps_running_body());
        EXPECT_EQ(
            posted[0].buttons,
            (std::vector<NotificationButton>{{"Quit", std::string(notification_quit_action)}}));
    }
}

TEST(KeepsRunningNotice, SaysWhoKeepsRunningAndWhy) {
    EXPECT_NE(keeps_running_title().find(settings::product_name), std::string::npos);
    EXPECT_NE(keeps_running_body().find("running to deliver notifications"), std::string::npos);
}

TEST(KeepsRunningNotice, ASecondaryWindowsCloseSaysNothing) {
    testing::FakePlatform platform;
    App app{platform, {}};
    platform.add_window("main").visible = true;
    platform.add_window("page-1").visible = true;
    EXPECT_FALSE(handle_close_requested(app, "page-1"));
    EXPECT_TRUE(platform.notifications.empty());
    EXPECT_TRUE(handle_close_requested(app, main_label));
    EXPECT_EQ(platform.notifications.size(), 1u);
}

TEST(KeepsRunningNotice, TheQuitButtonQuitsAndNoOtherActionDoes) {
    testing::FakePlatform platform;
    App app{platform, {}};
    handle_notification_button(app, "show");
    handle_notification_button(app, "");
    EXPECT_EQ(platform.quits, 0);
    handle_notification_button(app, notification_quit_action);
    EXPECT_EQ(platform.quits, 1);
}

}  // namespace
}  // namespace tallowmere
