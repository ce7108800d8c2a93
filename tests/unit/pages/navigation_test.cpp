#include "pages/navigation.h"

#include <gtest/gtest.h>

#include "build_settings.h"
#include "pages/page_events.h"
#include "support/fake_platform.h"

namespace tallowmere {
namespace {

using namespace std::chrono_literals;

const std::string domain(settings::service_domain);
const std::string sign_in(settings::sign_in_hosts[0]);

struct Pages {
    testing::FakePlatform platform;
    App app{platform, {}};
    Pages() { platform.add_window("main"); }
};

// What each of the three decisions does with one URL: the navigation decision (allowed, the
// watchdog armed, a URL handed to the desktop), the new-window decision (a window of the
// shell's own, or a URL handed to the desktop), and the fallback for a page that started
// loading (a URL handed to the desktop, the window stepping back).
struct Case {
    std::string what;
    std::string url;
    bool allowed;
    bool watched;
    std::string opened_by_navigation;
    bool new_window;
    std::string opened_by_new_window;
    std::string opened_by_fallback;
    bool steps_back;
};

std::vector<Case> cases() {
    const std::string app = "https://" + domain + "/schedules/7?week=2#top";
    const std::string lumeq = "https://" + std::string(settings::lumeq_host) + "/g/acme/";
    const std::string launch = std::string(settings::asset_scheme) + "://localhost/index.html";
    const std::string auth = "https://" + sign_in + "/o/oauth2/auth?client_id=x";
    return {
        {"the launch page", launch, true, false, "", false, "", "", false},
        {"about:blank", "about:blank", true, false, "", false, "", "", false},
        {"a data URL", "data:text/html,<p>x", true, false, "", false, "", "", false},
        {"a blob URL", "blob:https://" + domain + "/4f2a", true, false, "", false, "", "", false},
        // Served by the platform, yet an http URL: the desktop may open it, the window keeps it.
        {"the command channel's host", "http://ipc.localhost/x", true, false, "", false,
         "http://ipc.localhost/x", "", false},
        {"an app URL", app, true, true, "", true, "", "", false},
        {"an app subdomain in capitals with a trailing dot",
         "https://LUMEQ." + domain + "./g/acme/", true, true, "", true, "", "", false},
        {"a Lumeq page", lumeq, true, true, "", true, "", "", false},
        {"a sign-in page", auth, true, true, "", true, "", "", false},
        {"a foreign https site", "https://example.org/a b", true, false, "", false,
         "https://example.org/a%20b", "https://example.org/a%20b", true},
        {"a foreign http site", "http://example.org/", true, false, "", false,
         "http://example.org/", "http://example.org/", true},
        {"the service domain over http", "http://" + domain + "/schedules", true, false, "", false,
         "http://" + domain + "/schedules", "http://" + domain + "/schedules", true},
        {"a host that only ends with the service domain", "https://evil" + domain + "/", true,
         false, "", false, "https://evil" + domain + "/", "https://evil" + domain + "/", true},
        {"a sign-in host over http", "http://" + sign_in + "/", true, false, "", false,
         "http://" + sign_in + "/", "http://" + sign_in + "/", true},
        {"a subdomain of a sign-in host", "https://x." + sign_in + "/", true, false, "", false,
         "https://x." + sign_in + "/", "https://x." + sign_in + "/", true},
        {"mail", "mailto:team@example.com?subject=Shift%20swap", false, false,
         "mailto:team@example.com?subject=Shift%20swap", false,
         "mailto:team@example.com?subject=Shift%20swap",
         "mailto:team@example.com?subject=Shift%20swap", true},
        {"a telephone number", "tel:+15550100", false, false, "tel:+15550100", false,
         "tel:+15550100", "tel:+15550100", true},
        {"a calendar", "webcal://example.org/c.ics", false, false, "webcal://example.org/c.ics",
         false, "webcal://example.org/c.ics", "webcal://example.org/c.ics", true},
        {"a local file", "file:///etc/passwd", false, false, "", false, "", "", true},
        {"a script", "javascript:alert(1)", false, false, "", false, "", "", true},
        {"another scheme", "ftp://example.org/", false, false, "", false, "", "", true},
        {"the shell's own link scheme", "tallowmere://schedules", false, false, "", false, "", "",
         true},
        {"text that is no URL", "not a url", false, false, "", false, "", "", false},
    };
}

std::vector<std::string> opened_if(const std::string& url) {
    return url.empty() ? std::vector<std::string>{} : std::vector<std::string>{url};
}

TEST(Navigation, DecidesByTheUrlClass) {
    for (const auto& c : cases()) {
        Pages pages;
        EXPECT_EQ(decide_navigation(pages.app, "main", c.url), c.allowed) << c.what;
        EXPECT_EQ(pages.app.state.page_loads.watches.contains("main"), c.watched) << c.what;
        EXPECT_EQ(pages.platform.timers.size(), c.watched ? 1u : 0u) << c.what;
        EXPECT_EQ(pages.platform.opened, opened_if(c.opened_by_navigation)) << c.what;
        EXPECT_TRUE(pages.platform.window("main")->navigations.empty()) << c.what;
    }
}

TEST(NewWindow, OpensAWindowForTheServiceAndHandsTheRestToTheDesktop) {
    for (const auto& c : cases()) {
        Pages pages;
        handle_new_window_request(pages.app, "main", c.url);
        EXPECT_EQ(pages.platform.opened, opened_if(c.opened_by_new_window)) << c.what;
        EXPECT_FALSE(pages.platform.has_window("page-1")) << c.what << ": not inside the callback";
        pages.platform.advance(0ms);
        const auto* window = pages.platform.window("page-1");
        EXPECT_EQ(window != nullptr, c.new_window) << c.what;
        EXPECT_EQ(pages.platform.windows.size(), c.new_window ? 2u : 1u) << c.what;
        if (window) {
            EXPECT_EQ(window->options.url, url::parse(c.url)->href()) << c.what;
            EXPECT_EQ(window->options.title, "Tallowmere") << c.what;
        }
        EXPECT_TRUE(pages.platform.window("main")->navigations.empty()) << c.what;
    }
}

TEST(ForeignPageFallback, SendsTheForeignPageAwayAndStepsBack) {
    for (const auto& c : cases()) {
        Pages pages;
        handle_load_started(pages.app, "main", c.url);
        EXPECT_EQ(pages.platform.opened, opened_if(c.opened_by_fallback)) << c.what;
        const auto& scripts = pages.platform.window("main")->scripts;
        EXPECT_EQ(scripts.size(), c.steps_back ? 1u : 0u) << c.what;
        if (c.steps_back && !scripts.empty()) {
            EXPECT_EQ(scripts[0],
                      "history.length > 1 ? history.back() : location.replace(\"https://" + domain +
                          "/login\")")
                << c.what;
        }
    }
}

TEST(NewWindow, NumbersPopUpsForTheLifeOfTheProcess) {
    Pages pages;
    const std::string first = "https://" + domain + "/schedules/1";
    const std::string second = "https://" + sign_in + "/signin";
    handle_new_window_request(pages.app, "main", first);
    handle_new_window_request(pages.app, "main", "https://example.org/");
    handle_new_window_request(pages.app, "page-7", second);
    EXPECT_EQ(pages.platform.windows.size(), 1u);
    pages.platform.advance(0ms);
    ASSERT_TRUE(pages.platform.window("page-1"));
    ASSERT_TRUE(pages.platform.window("page-2"));
    EXPECT_EQ(pages.platform.window("page-1")->options.url, first);
    EXPECT_EQ(pages.platform.window("page-2")->options.url, second);
    EXPECT_FALSE(pages.platform.window("page-1")->options.overlay_title_bar);

    // A closed pop-up's number is not given again.
    pages.platform.windows.erase("page-1");
    handle_new_window_request(pages.app, "page-2", first);
    pages.platform.advance(0ms);
    EXPECT_FALSE(pages.platform.has_window("page-1"));
    EXPECT_TRUE(pages.platform.has_window("page-3"));
}

TEST(ForeignPageFallback, ReturnsToTheRememberedLocationInEveryWindow) {
    Pages pages;
    pages.platform.add_window("page-2");
    // Quotes and backslashes in the remembered location stay inside the script's string.
    pages.app.state.persisted.last_url = "https://" + domain + "/g/a\"b\\c";
    const std::string expected =
        "history.length > 1 ? history.back() : location.replace(\"https://" + domain +
        "/g/a\\\"b\\\\c\")";
    handle_load_started(pages.app, "page-2", "https://example.org/");
    EXPECT_EQ(pages.platform.window("page-2")->scripts, std::vector<std::string>{expected});
    EXPECT_TRUE(pages.platform.window("main")->scripts.empty());
    EXPECT_EQ(step_back_script("https://x/"),
              "history.length > 1 ? history.back() : location.replace(\"https://x/\")");
}

}  // namespace
}  // namespace tallowmere
