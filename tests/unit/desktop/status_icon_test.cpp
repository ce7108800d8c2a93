#include "desktop/status_icon.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <set>
#include <string>
#include <vector>

#include "build_settings.h"
#include "commands/native_commands.h"
#include "lifecycle/setup.h"
#include "support/fake_platform.h"
#include "support/temp_dir.h"

namespace tallowmere {
namespace {

using testing::FakePlatform;

std::vector<std::string> labels(const StatusIcon& icon) {
    std::vector<std::string> out;
    for (const auto& item : icon.menu) out.push_back(item.action + ": " + item.label);
    return out;
}

// The desktop finds the icon in the theme under the app's id, which the app installs it as.
TEST(StatusIcon, ShowsTheAppWithAWayBackAndAWayOut) {
    const StatusIcon icon = status_icon(std::nullopt);
    EXPECT_EQ(icon.id, settings::app_id);
    EXPECT_EQ(icon.title, settings::product_name);
    EXPECT_EQ(icon.icon_name, settings::app_id) << "the theme icon the app installs";
    EXPECT_EQ(icon.tooltip, "");
    EXPECT_EQ(labels(icon),
              (std::vector<std::string>{"show: Show Tallowmere", "open-at-login: Open at Login",
                                        "quit: Quit"}));
}

TEST(StatusIcon, TheTooltipCarriesTheUnreadCount) {
    const struct {
        std::optional<std::int64_t> unread;
        std::string tooltip;
    } cases[] = {
        {std::nullopt, ""},
        {0, ""},
        {-4, ""},
        {std::numeric_limits<std::int64_t>::min(), ""},
        {1, "1 unread item"},
        {2, "2 unread items"},
        {1000000, "1000000 unread items"},
        {std::numeric_limits<std::int64_t>::max(), "9223372036854775807 unread items"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(status_icon(c.unread).tooltip, c.tooltip) << c.unread.value_or(-1);
    }
}

struct Shell {
    FakePlatform platform;
    App app{platform, {.executable = "/usr/bin/tallowmere"}};
    testing::TempDir dir;
    Shell() { app.facts.data_folder = dir.path(); }
    testing::FakeWindow& main() { return *platform.window("main"); }
};

TEST(StatusIcon, SetUpShowsItOnceTheMainWindowIsBuilt) {
    Shell shell;
    std::string error;
    ASSERT_TRUE(setup(shell.app, {}, error));
    ASSERT_EQ(shell.platform.status_icons.size(), 1u);
    EXPECT_EQ(shell.platform.status_icons[0].tooltip, "");

    Shell failing;
    failing.platform.fail_build = true;
    EXPECT_FALSE(setup(failing.app, {}, error));
    EXPECT_TRUE(failing.platform.status_icons.empty()) << "no icon for an app that will not run";
}

TEST(StatusIcon, FollowsTheBadgeThePageSets) {
    Shell shell;
    std::string error;
    ASSERT_TRUE(setup(shell.app, {}, error));
    const auto tooltips = [&] {
        std::vector<std::string> out;
        for (const auto& icon : shell.platform.status_icons) out.push_back(icon.tooltip);
        return out;
    };
    desktop_set_badge(shell.app, "main", 3);
    desktop_set_badge(shell.app, "main", 3);
    desktop_set_badge(shell.app, "page-1", 9);
    desktop_set_badge(shell.app, "main", 1);
    desktop_set_badge(shell.app, "main", 0);
    EXPECT_EQ(tooltips(), (std::vector<std::string>{"", "3 unread items", "1 unread item", ""}));
    EXPECT_EQ(shell.platform.badges.size(), 3u) << "the launcher and the icon change together";
}

TEST(StatusIcon, ShowAndAClickOnTheIconRevealTheClosedMainWindow) {
    for (const bool from_menu : {true, false}) {
        Shell shell;
        auto& main = shell.platform.add_window("main");
        main.visible = false;
        main.minimized = true;
        shell.platform.calls.clear();
        if (from_menu) {
            handle_status_menu_chosen(shell.app, status_show_action);
        } else {
            handle_status_icon_activated(shell.app);
        }
        EXPECT_EQ(shell.platform.calls,
                  (std::vector<std::string>{"unminimize main", "show main", "focus main"}));
        EXPECT_TRUE(shell.app.state.main_window.revealed) << "the window counts as shown";
        EXPECT_EQ(shell.platform.quits, 0);
    }
}

// An item whose action handle_status_menu_chosen does not know would do nothing when chosen.
TEST(StatusIcon, EveryItemOfItsMenuIsHandled) {
    std::set<std::string> actions;
    for (const auto& item : status_icon(std::nullopt).menu) {
        EXPECT_TRUE(actions.insert(item.action).second) << item.action << " is given twice";
        EXPECT_FALSE(item.label.empty()) << item.action;
        Shell shell;
        shell.platform.add_window("main").visible = false;
        shell.platform.calls.clear();
        handle_status_menu_chosen(shell.app, item.action);
        EXPECT_FALSE(shell.platform.calls.empty()) << item.action << " does nothing";
    }
    EXPECT_FALSE(actions.empty());
}

TEST(StatusIcon, QuitEndsTheAppAndOtherChoicesDoNothing) {
    Shell shell;
    shell.platform.add_window("main").visible = false;
    shell.platform.calls.clear();
    for (const char* action : {"", "Show", "quit ", "hide", "reveal"}) {
        handle_status_menu_chosen(shell.app, action);
    }
    EXPECT_TRUE(shell.platform.calls.empty());
    handle_status_menu_chosen(shell.app, status_quit_action);
    EXPECT_EQ(shell.platform.calls, std::vector<std::string>{"quit"});
    EXPECT_FALSE(shell.main().visible) << "quitting does not show the window first";
}

}  // namespace
}  // namespace tallowmere
