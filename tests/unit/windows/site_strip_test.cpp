#include "windows/site_strip.h"

#include <gtest/gtest.h>

#include "build_settings.h"
#include "pages/navigation.h"
#include "pages/page_events.h"
#include "policy/policy.h"
#include "support/fake_platform.h"

namespace tallowmere {
namespace {

const std::string domain(settings::service_domain);
const std::string sign_in(settings::sign_in_hosts[0]);
const std::string home = "https://" + domain + "/schedules/1";

struct Shell {
    testing::FakePlatform platform;
    App app{platform, {}};
    Shell() {
        platform.add_window("main");
        handle_load_started(app, "main", home);
        handle_title_changed(app, "main", "Schedules");
    }
    testing::FakeWindow& main() { return *platform.window("main"); }
};

// A document commits at the top of a window that showed a page of the service, and then names
// itself "Sign in to your account": the strip it gets (nothing: none) and the window's title.
TEST(SiteStrip, NamesTheHostOfEveryPageThatIsNotTheService) {
    struct Case {
        std::string url;
        bool trusted_certificate;
        std::optional<SiteStrip> strip;
    } cases[] = {
        {home, true, std::nullopt},
        {"https://" + std::string(settings::lumeq_host) + "/g/acme/", true, std::nullopt},
        {std::string(settings::asset_scheme) + "://" + domain + "/index.html", false, std::nullopt},
        {"https://" + sign_in + "/o/oauth2/auth?client_id=x", true, site_strip(sign_in, true)},
        {"https://" + sign_in + "/o/oauth2/auth", false, site_strip(sign_in, false)},
        // Plain http is never secure, and says so before the host, the service's own included.
        {"http://" + sign_in + "/", true, site_strip("http://" + sign_in, false)},
        {"http://" + domain + "/schedules", true, site_strip("http://" + domain, false)},
        {"https://example.org:8443/a?b#c", true, site_strip("example.org:8443", true)},
        // A look-alike name shows as the ASCII the engine resolves.
        {"https://b\u00fccher.example/", true, site_strip("xn--bcher-kva.example", true)},
        // Documents a page makes: their maker's (the service's page) or their origin's.
        {"about:blank", true, std::nullopt},
        {"blob:https://" + domain + "/4f2a", true, std::nullopt},
        {"blob:https://example.org/4f2a", true, site_strip("example.org", true)},
        {"data:text/html,<title>" + domain + "</title>", true, site_strip("data:", false)},
    };
    for (const auto& c : cases) {
        Shell shell;
        shell.main().trusted_certificate = c.trusted_certificate;
        handle_load_started(shell.app, "main", c.url);
        handle_title_changed(shell.app, "main", "Sign in to your account");
        EXPECT_EQ(shell.main().site_strip, c.strip) << c.url;
        EXPECT_EQ(shell.main().title, c.strip ? c.strip->host : "Sign in to your account") << c.url;
    }
}

TEST(SiteStrip, SaysWhatTheLockAndTheBackButtonAreToScreenReaders) {
    EXPECT_EQ(site_strip("a.example", true).lock_name, "Secure connection");
    EXPECT_EQ(site_strip("a.example", false).lock_name, "Not secure");
    EXPECT_EQ(site_strip("a.example", false).back_name, "Back");
}

// From the service to a sign-in page, a page that page makes, and back: the page's own titles
// never reach the window while the strip shows, nor after it.
TEST(SiteStrip, GoesWithThePageThatIsNotTheServiceAndLeavesNoTitleOfIt) {
    Shell shell;
    handle_load_started(shell.app, "main", "https://" + sign_in + "/signin");
    EXPECT_EQ(shell.main().title, sign_in) << "named at once, before the page's title";
    handle_title_changed(shell.app, "main", "Schedules - Tallowmere");
    handle_load_started(shell.app, "main", "about:blank");
    handle_title_changed(shell.app, "main", "");
    EXPECT_EQ(shell.main().site_strip, site_strip(sign_in, true)) << "the maker's host";
    EXPECT_EQ(shell.main().title, sign_in);

    handle_load_started(shell.app, "main", home + "?code=42");
    EXPECT_EQ(shell.main().site_strip, std::nullopt);
    EXPECT_EQ(shell.main().title, "Tallowmere") << "not the sign-in page's last title";
    handle_title_changed(shell.app, "main", "Welcome");
    EXPECT_EQ(shell.main().title, "Welcome");
}

TEST(SiteStrip, BackGoesToTheNewestPageOfTheServiceFromOutsideThePage) {
    Shell shell;
    handle_load_started(shell.app, "main", "https://" + sign_in + "/step-2");
    shell.main().back_list = {"https://" + sign_in + "/step-1", "https://example.org/", home};
    go_back_to_service(shell.app, "main");
    shell.main().back_list = {"https://" + sign_in + "/step-1"};
    go_back_to_service(shell.app, "main");
    EXPECT_EQ(shell.main().left_for,
              (std::vector<std::string>{"back to " + home, "load " + default_start_url()}));
    EXPECT_TRUE(shell.main().scripts.empty()) << "nothing runs in the page";
}

}  // namespace
}  // namespace tallowmere
