#include "commands/native_commands.h"

#include <gtest/gtest.h>

#include "build_settings.h"
#include "support/fake_platform.h"
#include "url/url.h"
#include "windows/assets.h"

namespace tallowmere {
namespace {

const std::string domain(settings::service_domain);

struct Shell {
    testing::FakePlatform platform;
    App app{platform, {}};
    Shell() {
        platform.add_window("main");
        platform.add_window("page-1");
    }
    testing::FakeWindow& window(std::string_view label) { return *platform.window(label); }
};

// What printing came to, as the callback got it, and how often it was called.
struct Printed {
    int calls = 0;
    std::optional<std::string> error;
};

Printed print(App& app, std::string_view label) {
    Printed printed;
    desktop_print(app, label, [&](std::optional<std::string> error) {
        ++printed.calls;
        printed.error = std::move(error);
    });
    return printed;
}

std::string repeat(std::string_view text, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) out += text;
    return out;
}

TEST(NativeCommands, NotifyCutsTitleAndBodyByCharacters) {
    Shell shell;
    desktop_notify(shell.app, repeat("a", 250), repeat("\u00e9", 1200));
    desktop_notify(shell.app, repeat("\U0001F600", 200), "");
    desktop_notify(shell.app, "short", "body");
    const auto& posted = shell.platform.notifications;
    ASSERT_EQ(posted.size(), 3u);
    EXPECT_EQ(posted[0].title, repeat("a", 200));
    EXPECT_EQ(posted[0].body, repeat("\u00e9", 1000));
    EXPECT_EQ(posted[1].title, repeat("\U0001F600", 200)) << "200 emoji of 800 bytes stay whole";
    EXPECT_EQ(posted[2].title, "short");
    EXPECT_EQ(posted[0].id, "tm-1");
    EXPECT_EQ(posted[1].id, "tm-2");
    EXPECT_EQ(posted[2].id, "tm-3");
}

TEST(NativeCommands, ABareExecutablePostsNothingUsesNoNumberAndSaysSoOnce) {
    Shell shell;
    shell.platform.installed = false;
    desktop_notify(shell.app, "one", "");
    desktop_notify(shell.app, "two", "");
    EXPECT_TRUE(shell.platform.notifications.empty());
    EXPECT_EQ(shell.platform.warnings.size(), 1u);
    shell.platform.installed = true;
    desktop_notify(shell.app, "three", "");
    ASSERT_EQ(shell.platform.notifications.size(), 1u);
    EXPECT_EQ(shell.platform.notifications[0].id, "tm-1");
}

// A notification the desktop could not take (no session bus) uses no number either.
TEST(NativeCommands, ANotificationThatReachesNoDesktopUsesNoNumber) {
    Shell shell;
    shell.platform.notifications_reach_desktop = false;
    desktop_notify(shell.app, "one", "");
    shell.platform.notifications_reach_desktop = true;
    desktop_notify(shell.app, "two", "");
    ASSERT_EQ(shell.platform.notifications.size(), 1u);
    EXPECT_EQ(shell.platform.notifications[0].id, "tm-1");
}

// A NUL character would end the text where the desktop reads it: it is dropped, the rest kept.
TEST(NativeCommands, NotifyDropsNulCharacters) {
    Shell shell;
    using namespace std::string_literals;
    desktop_notify(shell.app, "Shift\0 swap\0"s, "\0Rota\0 for\0 week 3"s);
    ASSERT_EQ(shell.platform.notifications.size(), 1u);
    EXPECT_EQ(shell.platform.notifications[0].title, "Shift swap");
    EXPECT_EQ(shell.platform.notifications[0].body, "Rota for week 3");
}

TEST(NativeCommands, BadgeChangesOnlyOnAChangeAndOnlyForTheMainWindow) {
    Shell shell;
    using Count = std::optional<std::int64_t>;
    desktop_set_badge(shell.app, "main", std::nullopt);  // first call without a count: nothing
    desktop_set_badge(shell.app, "main", 3);
    desktop_set_badge(shell.app, "main", 3);
    desktop_set_badge(shell.app, "page-1", 9);
    desktop_set_badge(shell.app, "main", 0);
    desktop_set_badge(shell.app, "main", -2);
    desktop_set_badge(shell.app, "main", 7);
    desktop_set_badge(shell.app, "main", -2);
    EXPECT_EQ(shell.platform.badges, (std::vector<Count>{3, std::nullopt, 7, std::nullopt}));
}

TEST(NativeCommands, RememberStoresOnlyTheMainWindowsRoutes) {
    Shell shell;
    desktop_remember(shell.app, "main", "https://" + domain + "/schedules/4?week=2#today");
    EXPECT_EQ(last_url(shell.app.state), "https://" + domain + "/schedules/4");
    for (const auto& [label, url] : std::vector<std::pair<std::string, std::string>>{
             {"main", "https://" + domain + "/login"},
             {"main", "http://" + domain + "/tasks"},
             {"main", "not a url"},
             {"page-1", "https://" + domain + "/tasks"}}) {
        desktop_remember(shell.app, label, url);
        EXPECT_EQ(last_url(shell.app.state), "https://" + domain + "/schedules/4") << url;
    }
}

TEST(NativeCommands, OfflineSendsTheCallingWindowToTheLaunchPageWithItsTarget) {
    const std::string app_url = "https://" + domain + "/schedules?q=a&b c#x";
    struct Case {
        std::string given, label, target;
    } cases[] = {
        {app_url, "page-1", url::parse(app_url)->href()},
        {"https://evil.example/", "main", "https://" + domain + "/login"},
        {"not a url", "main", "https://" + domain + "/login"},
    };
    for (const auto& c : cases) {
        Shell shell;
        desktop_offline(shell.app, c.label, c.given);
        const auto& navigations = shell.window(c.label).navigations;
        ASSERT_EQ(navigations.size(), 1u) << c.given;
        const auto page = url::parse(navigations[0]);
        ASSERT_TRUE(page);
        EXPECT_EQ(page->scheme(), settings::asset_scheme);
        EXPECT_EQ(page->pathname(), "/index.html");
        EXPECT_EQ(
            url::form_urldecode(page->query().value_or("")),
            (std::vector<std::pair<std::string, std::string>>{{"to", c.target}, {"offline", "1"}}))
            << c.given;
    }
    EXPECT_EQ(offline_page_url("https://" + domain + "/a"),
              std::string(settings::asset_scheme) + "://" + domain +
                  "/index.html?to=https%3A%2F%2F" + domain + "%2Fa&offline=1");
}

TEST(NativeCommands, OpenExternalHandsOverOnlyWhatTheDesktopMayOpen) {
    Shell shell;
    EXPECT_EQ(desktop_open_external(shell.app, "mailto:rota@example.com"), std::nullopt);
    EXPECT_EQ(desktop_open_external(shell.app, "HTTPS://Example.com/a b"), std::nullopt);
    EXPECT_EQ(desktop_open_external(shell.app, "https://" + domain + "/x"), std::nullopt);
    EXPECT_EQ(desktop_open_external(shell.app, "file:///etc/passwd"), "This link can't be opened.");
    EXPECT_EQ(desktop_open_external(shell.app, "javascript:alert(1)"),
              "This link can't be opened.");
    const auto not_a_url = desktop_open_external(shell.app, "/relative/path");
    ASSERT_TRUE(not_a_url);
    EXPECT_NE(*not_a_url, "This link can't be opened.");
    EXPECT_EQ(shell.platform.opened,
              (std::vector<std::string>{"mailto:rota@example.com", "https://example.com/a%20b",
                                        "https://" + domain + "/x"}));
}

TEST(NativeCommands, TitlebarDoubleClickFollowsTheDesktopSetting) {
    struct Case {
        std::string action;
        bool was_maximized;
        bool minimized, maximized;
        int lowered = 0, menus_opened = 0;
    } cases[] = {
        {"toggle-maximize", false, false, true},
        {"toggle-maximize", true, false, false},
        {"minimize", false, true, false},
        {"none", false, false, false},
        {"lower", false, false, false, 1, 0},
        {"menu", true, false, true, 0, 1},
        {"", true, false, false},
        {"shade", false, false, true},
    };
    for (const auto& c : cases) {
        Shell shell;
        shell.platform.titlebar_action = c.action;
        shell.window("page-1").maximized = c.was_maximized;
        desktop_titlebar_double_click(shell.app, "page-1");
        EXPECT_EQ(shell.window("page-1").minimized, c.minimized) << c.action;
        EXPECT_EQ(shell.window("page-1").maximized, c.maximized) << c.action;
        EXPECT_EQ(shell.window("page-1").lowered, c.lowered) << c.action;
        EXPECT_EQ(shell.window("page-1").menus_opened, c.menus_opened) << c.action;
        EXPECT_FALSE(shell.window("main").maximized || shell.window("main").minimized);
    }
}

TEST(NativeCommands, PrintAndDragActOnTheCallingWindow) {
    Shell shell;
    const Printed first = print(shell.app, "page-1");
    EXPECT_EQ(first.calls, 1);
    EXPECT_EQ(first.error, std::nullopt);
    window_start_drag(shell.app, "page-1");
    EXPECT_EQ(shell.window("page-1").printed, 1);
    EXPECT_EQ(shell.window("page-1").moves_begun, 1);
    EXPECT_EQ(shell.window("main").printed, 0);
    shell.platform.print_error = "Printer on fire";
    const Printed failed = print(shell.app, "main");
    EXPECT_EQ(failed.calls, 1);
    EXPECT_EQ(failed.error, "Printer on fire");
}

// A window that has gone prints nothing, and the caller hears so.
TEST(NativeCommands, PrintingAWindowThatHasGoneFails) {
    Shell shell;
    const Printed gone = print(shell.app, "page-9");
    EXPECT_EQ(gone.calls, 1);
    EXPECT_TRUE(gone.error.has_value()) << "printing a window that is not there succeeded";
}

}  // namespace
}  // namespace tallowmere
