#include "pages/navigation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "build_settings.h"
#include "pages/page_events.h"
#include "policy/policy.h"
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
    bool main_watched() const {
        const WindowRecord* record = find_window_record(app.state, "main");
        return record != nullptr && record->watch.has_value();
    }
};

// What each decision does with one URL: the navigation decision (allowed, a URL handed to the
// desktop when the user clicked), the watchdog on a top-frame load, the new-window decision on
// a click (a window of the shell's own, or a URL handed to the desktop), and the document at the
// top of a window that showed a page of the service (kept, or left with its URL handed to the
// desktop).
struct Case {
    std::string what;
    std::string url;
    bool allowed;
    std::string opened_by_click;
    bool watched;
    bool new_window;
    std::string opened_by_new_window;
    bool kept;
    std::string opened_on_commit;
};

std::vector<Case> cases() {
    const std::string app = "https://" + domain + "/schedules/7?week=2#top";
    const std::string lumeq = "https://" + std::string(settings::lumeq_host) + "/g/acme/";
    const std::string launch = std::string(settings::asset_scheme) + "://localhost/index.html";
    const std::string auth = "https://" + sign_in + "/o/oauth2/auth?client_id=x";
    const std::string mail = "mailto:team@example.com?subject=Shift%20swap";
    return {
        {"the launch page", launch, true, "", false, false, "", true, ""},
        // Documents a page makes: at the top, their maker's (here the service's page) or no one's.
        {"about:blank", "about:blank", true, "", false, false, "", true, ""},
        {"about:srcdoc", "about:srcdoc", true, "", false, false, "", true, ""},
        {"a data URL", "data:text/html,<p>x", true, "", false, false, "", false, ""},
        {"a blob URL of the service", "blob:https://" + domain + "/4f2a", true, "", false, false,
         "", true, ""},
        {"a blob URL of a sign-in page", "blob:https://" + sign_in + "/4f2a", true, "", false,
         false, "", true, ""},
        {"a blob URL of a foreign site", "blob:https://example.org/4f2a", true, "", false, false,
         "", false, ""},
        {"a blob URL of the launch page", "blob:" + launch, true, "", false, false, "", false, ""},
        // No host name is served by the platform: a local web server's page is foreign.
        {"a local server named like a channel", "http://ipc.localhost/x", true, "", false, false,
         "http://ipc.localhost/x", false, "http://ipc.localhost/x"},
        {"a local server named like an asset host", "https://asset.localhost/x", true, "", false,
         false, "https://asset.localhost/x", false, "https://asset.localhost/x"},
        {"a scheme the platform does not serve", "ipc://localhost/x", false, "", false, false, "",
         false, ""},
        {"an app URL", app, true, "", true, true, "", true, ""},
        {"an app subdomain in capitals with a trailing dot",
         "https://LUMEQ." + domain + "./g/acme/", true, "", true, true, "", true, ""},
        {"a Lumeq page", lumeq, true, "", true, true, "", true, ""},
        {"a sign-in page", auth, true, "", true, true, "", true, ""},
        {"a foreign https site", "https://example.org/a b", true, "", false, false,
         "https://example.org/a%20b", false, "https://example.org/a%20b"},
        {"a foreign http site", "http://example.org/", true, "", false, false,
         "http://example.org/", false, "http://example.org/"},
        {"the service domain over http", "http://" + domain + "/schedules", true, "", false, false,
         "http://" + domain + "/schedules", false, "http://" + domain + "/schedules"},
        {"a host that only ends with the service domain", "https://evil" + domain + "/", true, "",
         false, false, "https://evil" + domain + "/", false, "https://evil" + domain + "/"},
        {"a sign-in host over http", "http://" + sign_in + "/", true, "", false, false,
         "http://" + sign_in + "/", false, "http://" + sign_in + "/"},
        {"a subdomain of a sign-in host", "https://x." + sign_in + "/", true, "", false, false,
         "https://x." + sign_in + "/", false, "https://x." + sign_in + "/"},
        {"mail", mail, false, mail, false, false, mail, false, mail},
        {"a telephone number", "tel:+15550100", false, "tel:+15550100", false, false,
         "tel:+15550100", false, "tel:+15550100"},
        {"a calendar", "webcal://example.org/c.ics", false, "webcal://example.org/c.ics", false,
         false, "webcal://example.org/c.ics", false, "webcal://example.org/c.ics"},
        {"a local file", "file:///etc/passwd", false, "", false, false, "", false, ""},
        {"a script", "javascript:alert(1)", false, "", false, false, "", false, ""},
        {"another scheme", "ftp://example.org/", false, "", false, false, "", false, ""},
        {"the shell's own link scheme", "tallowmere://schedules", false, "", false, false, "",
         false, ""},
        {"text that is no URL", "not a url", false, "", false, false, "", false, ""},
    };
}

std::vector<std::string> opened_if(const std::string& url) {
    return url.empty() ? std::vector<std::string>{} : std::vector<std::string>{url};
}

TEST(Navigation, DecidesByTheUrlClassAndHandsOverOnlyOnAClick) {
    for (const auto& c : cases()) {
        for (const bool click : {true, false}) {
            Pages pages;
            const std::string what = c.what + (click ? ", clicked" : ", by a script");
            EXPECT_EQ(decide_navigation(pages.app, "main", c.url, click), c.allowed) << what;
            EXPECT_EQ(pages.platform.opened, opened_if(click ? c.opened_by_click : "")) << what;
            EXPECT_FALSE(pages.main_watched())
                << what << ": the decision sees sub-frames too, and arms nothing";
            EXPECT_TRUE(pages.platform.timers.empty()) << what;
            EXPECT_TRUE(pages.platform.window("main")->navigations.empty()) << what;
        }
    }
}

TEST(Navigation, WatchesTopFrameLoadsOfTheServiceAndSignInPages) {
    for (const auto& c : cases()) {
        Pages pages;
        handle_load_begun(pages.app, "main", c.url);
        EXPECT_EQ(pages.main_watched(), c.watched) << c.what;
        EXPECT_EQ(pages.platform.timers.size(), c.watched ? 1u : 0u) << c.what;
        EXPECT_TRUE(pages.platform.opened.empty()) << c.what;
    }
}

// A load the page began reports no address of its own: it goes where the window's latest
// navigation was let go, and a refused one leaves that as it was.
TEST(Navigation, APageBegunLoadIsWatchedAsTheNavigationLetThroughLast) {
    const std::string earlier = "https://" + sign_in + "/signin";
    for (const auto& c : cases()) {
        Pages pages;
        ASSERT_TRUE(decide_navigation(pages.app, "main", earlier, true));
        decide_navigation(pages.app, "main", c.url, true);
        handle_page_load_begun(pages.app, "main");
        const std::string target = c.allowed ? c.url : earlier;
        const bool watched = c.allowed ? c.watched : true;
        ASSERT_EQ(pages.main_watched(), watched) << c.what;
        if (watched) {
            EXPECT_EQ(find_window_record(pages.app.state, "main")->watch->target,
                      url::parse(target)->href())
                << c.what;
        }
    }
}

TEST(NewWindow, OpensAWindowForTheServiceAndHandsTheRestToTheDesktopOnAClick) {
    for (const auto& c : cases()) {
        for (const bool click : {true, false}) {
            Pages pages;
            const std::string what = c.what + (click ? ", clicked" : ", by a script");
            handle_new_window_request(pages.app, "main", c.url, click);
            EXPECT_EQ(pages.platform.opened, opened_if(click ? c.opened_by_new_window : ""))
                << what;
            EXPECT_FALSE(pages.platform.has_window("page-1"))
                << what << ": not inside the callback";
            pages.platform.advance(0ms);
            const auto* window = pages.platform.window("page-1");
            EXPECT_EQ(window != nullptr, click && c.new_window) << what;
            EXPECT_EQ(pages.platform.windows.size(), click && c.new_window ? 2u : 1u) << what;
            if (window) {
                EXPECT_EQ(window->options.url, url::parse(c.url)->href()) << what;
                EXPECT_EQ(window->options.title, "Tallowmere") << what;
            }
            EXPECT_TRUE(pages.platform.window("main")->navigations.empty()) << what;
        }
    }
}

// The window showed a page of the service; a document commits at its top.
TEST(TopDocument, KeepsWhatBelongsInsideAndLeavesTheRestNatively) {
    const std::string home = "https://" + domain + "/schedules/1";
    for (const auto& c : cases()) {
        Pages pages;
        handle_load_started(pages.app, "main", home);
        pages.platform.window("main")->back_list = {"https://example.org/", home};
        handle_load_started(pages.app, "main", c.url);
        EXPECT_EQ(pages.platform.opened, opened_if(c.opened_on_commit)) << c.what;
        EXPECT_EQ(pages.platform.window("main")->left_for,
                  c.kept ? std::vector<std::string>{} : std::vector<std::string>{"back to " + home})
            << c.what;
        EXPECT_TRUE(pages.platform.window("main")->scripts.empty())
            << c.what << ": nothing runs in the page";
        EXPECT_EQ(shows_inside_document(pages.app.state, "main"), c.kept) << c.what;
    }
}

// What a foreign page goes on to is its own doing: nothing is handed over, and a document it
// makes is as foreign as it is.
TEST(TopDocument, WhatAForeignPageGoesOnToIsLeftWithoutAHandOver) {
    for (const std::string next :
         {"about:blank", "about:srcdoc", "https://example.net/", "mailto:a@example.org",
          "data:text/html,x", "blob:https://example.org/1"}) {
        Pages pages;
        handle_load_started(pages.app, "main", "https://" + domain + "/schedules");
        handle_load_started(pages.app, "main", "https://example.org/");
        ASSERT_EQ(pages.platform.opened, opened_if("https://example.org/"));
        handle_load_started(pages.app, "main", next);
        EXPECT_EQ(pages.platform.opened, opened_if("https://example.org/")) << next;
        EXPECT_EQ(pages.platform.window("main")->left_for.size(), 2u) << next;
    }
}

// On its way back from a foreign page, the window lets its page go nowhere else: that would
// cancel the way back.
TEST(TopDocument, AWindowLeavingAForeignPageLoadsOnlyWhatBelongsInside) {
    for (const auto& c : cases()) {
        Pages pages;
        handle_load_started(pages.app, "main", "https://example.org/");
        pages.platform.opened.clear();
        const bool inside = c.url != "not a url" && is_inside_url(*url::parse(c.url));
        EXPECT_EQ(decide_navigation(pages.app, "main", c.url, true), inside) << c.what;
        EXPECT_TRUE(pages.platform.opened.empty()) << c.what;
    }
}

// The page can cut the way back short: while the same foreign document is shown, the window
// sets out again every second, five times at most; a document committing ends it.
TEST(TopDocument, SetsOutAgainWhileTheSameForeignPageStays) {
    const std::string home = "https://" + domain + "/schedules/1";
    const auto trips = [&](const std::function<void(Pages&)>& meanwhile) {
        Pages pages;
        handle_load_started(pages.app, "main", home);
        pages.platform.window("main")->back_list = {home};
        handle_load_started(pages.app, "main", "https://example.org/");
        meanwhile(pages);
        pages.platform.advance(10s);
        return std::ranges::count(pages.platform.calls, std::string("leave main"));
    };
    EXPECT_EQ(trips([](Pages&) {}), 6) << "the first time and five more";
    EXPECT_EQ(trips([&](Pages& pages) { handle_load_started(pages.app, "main", home); }), 1)
        << "back inside";
    EXPECT_EQ(trips([&](Pages& pages) {
                  pages.platform.advance(1s);
                  handle_load_started(pages.app, "main", "https://example.net/");
              }),
              8)
        << "two, then the next foreign page's own six";
    EXPECT_EQ(trips([](Pages& pages) { pages.platform.windows.erase("main"); }), 1)
        << "a closed window";
}

// With nothing that belongs inside in its back list, the window loads the remembered location
// when that is the service's, else the start URL: the state file is anyone's to write.
TEST(TopDocument, FallsBackToTheRememberedServicePageOnly) {
    const std::string start = "https://" + domain + "/login";
    const std::string remembered = "https://" + domain + "/g/acme/schedules";
    struct Fallback {
        std::optional<std::string> last_url;
        std::string loaded;
    };
    const std::vector<Fallback> fallbacks = {
        {std::nullopt, start},
        {remembered, remembered},
        {"https://example.org/g/acme", start},
        {"http://" + domain + "/schedules", start},
        {"https://" + sign_in + "/signin", start},
        {std::string(settings::asset_scheme) + "://localhost/index.html", start},
        {"javascript:alert(1)", start},
        {"not a url", start},
    };
    for (const auto& f : fallbacks) {
        Pages pages;
        pages.platform.add_window("page-2");
        pages.app.state.persisted.last_url = f.last_url;
        pages.platform.window("page-2")->back_list = {"https://example.org/", "data:text/html,x",
                                                      "blob:https://" + domain + "/1"};
        handle_load_started(pages.app, "page-2", "https://example.org/");
        EXPECT_EQ(pages.platform.window("page-2")->left_for,
                  std::vector<std::string>{"load " + f.loaded})
            << f.last_url.value_or("(none)");
        EXPECT_TRUE(pages.platform.window("main")->left_for.empty());
    }
}

TEST(Downloads, OnlyTheTopFrameOfAPageThatBelongsInsideMayStartOne) {
    const std::string file = "https://" + domain + "/export.csv";
    const std::string cdn = "https://files.example.org/export.csv";
    Pages pages;
    EXPECT_FALSE(decide_download_response(pages.app, "main", file, true)) << "nothing shown yet";
    EXPECT_FALSE(decide_started_download(pages.app, "main", file)) << "nothing shown yet";
    handle_load_started(pages.app, "main", "https://" + domain + "/schedules");
    EXPECT_FALSE(decide_download_response(pages.app, "main", cdn, false)) << "a frame";
    EXPECT_TRUE(decide_download_response(pages.app, "main", file, false)) << "a service frame";
    EXPECT_FALSE(decide_started_download(pages.app, "main", cdn)) << "a frame's own file";
    EXPECT_TRUE(decide_download_response(pages.app, "main", cdn, true));
    EXPECT_TRUE(decide_started_download(pages.app, "main", cdn)) << "the response let through";
    EXPECT_FALSE(decide_started_download(pages.app, "main", cdn)) << "once";
    // A link's download attribute: its page's own files.
    for (const std::string& own : {file, "blob:https://" + domain + "/1"})
        EXPECT_TRUE(decide_started_download(pages.app, "main", own)) << own;
    for (const std::string& other : std::vector<std::string>{
             cdn, "blob:https://example.org/1", "data:text/csv,a", "about:blank", "not a url"})
        EXPECT_FALSE(decide_started_download(pages.app, "main", other)) << other;
    handle_load_started(pages.app, "main", "https://example.org/");
    EXPECT_FALSE(decide_download_response(pages.app, "main", cdn, true)) << "a foreign page";
    EXPECT_FALSE(decide_started_download(pages.app, "main", file)) << "a foreign page";
}

TEST(NewWindow, NumbersPopUpsForTheLifeOfTheProcess) {
    Pages pages;
    const std::string first = "https://" + domain + "/schedules/1";
    const std::string second = "https://" + sign_in + "/signin";
    handle_new_window_request(pages.app, "main", first, true);
    handle_new_window_request(pages.app, "main", "https://example.org/", true);
    handle_new_window_request(pages.app, "page-7", second, true);
    EXPECT_EQ(pages.platform.windows.size(), 1u);
    pages.platform.advance(0ms);
    ASSERT_TRUE(pages.platform.window("page-1"));
    ASSERT_TRUE(pages.platform.window("page-2"));
    EXPECT_EQ(pages.platform.window("page-1")->options.url, first);
    EXPECT_EQ(pages.platform.window("page-2")->options.url, second);
    EXPECT_FALSE(pages.platform.window("page-1")->options.overlay_title_bar);

    // A closed pop-up's number is not given again.
    pages.platform.windows.erase("page-1");
    handle_new_window_request(pages.app, "page-2", first, true);
    pages.platform.advance(0ms);
    EXPECT_FALSE(pages.platform.has_window("page-1"));
    EXPECT_TRUE(pages.platform.has_window("page-3"));
}

}  // namespace
}  // namespace tallowmere
