/*
 * Checks the rules that sort hosts and URLs: which belong to the service, which are sign-in pages,
 * which the shell serves itself, which may be opened outside, which are worth remembering and
 * where a deep link leads. The tests send tables of inputs through the policy functions, with text
 * going through the URL parser first where a function takes a URL. The last two tests read a JSON
 * table shared with the bridge, put the service domain into its rows and compare the policy's
 * answers with the ones written there.
 */
#include "policy/policy.h"

#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <set>

#include "build_settings.h"

namespace tallowmere {
namespace {

const std::string domain(settings::service_domain);

// A failed parse is reported with EXPECT because the ASSERT macros return without a value and
// cannot be used in a function that returns one. The caller then goes on with an empty URL, so the
// later checks of that row may fail as well.
url::Url parsed(const std::string& text) {
    auto url = url::parse(text);
    EXPECT_TRUE(url) << text;
    return url ? *url : url::Url{};
}

// A host passes when it is the service domain or ends in a dot followed by it, in either letter
// case and with at most one root dot. The row with domain.substr(1) swaps the first letter for a
// dot, which keeps the length right but leaves an empty first label.
TEST(Policy, AppHosts) {
    struct Case {
        std::string host;
        bool app;
    } cases[] = {
        {domain, true},
        {"lumeq." + domain, true},
        {"a.b." + domain, true},
        {"LUMEQ." + domain + ".", true},
        {"LUMEQ." + domain + "..", false},  // one root dot names the host; two name nothing
        {domain + ".", true},
        {"evil" + domain, false},  // ends in the domain's letters without a dot
        {"x-" + domain, false},
        {"." + domain.substr(1), false},
        {domain + ".evil.com", false},
        {"", false},
        {".", false},
    };
    for (const auto& c : cases) EXPECT_EQ(is_app_host(c.host), c.app) << c.host;
}

// The app and sign-in classes require https, so the same host over http is in neither, yet it can
// still be opened outside. User name, port, query and fragment do not affect the class. Sign-in
// hosts match exactly apart from letter case and one root dot, so a subdomain of one is not a
// sign-in page. The lookalike rows cut the first label off the service domain and put a similar
// one in its place, under the same parent.
TEST(Policy, UrlClasses) {
    const std::string signin(settings::sign_in_hosts[0]);
    struct Case {
        std::string url;
        bool app, auth, internal, openable;
    } cases[] = {
        {"https://" + domain + "/login", true, false, false, true},
        {"https://Lumeq." + domain + "./schedules", true, false, false, true},
        {"http://lumeq." + domain + "/", false, false, false, true},
        {"https://user:pw@" + domain + ":8443/x?q#f", true, false, false, true},
        {"https://evil" + domain + "/", false, false, false, true},
        {"https://" + domain + ".evil.com/", false, false, false, true},
        // An IDN host that only looks like the service domain, written encoded and not.
        {"https://xn--tllowmere-6za." + domain.substr(domain.find('.') + 1) + "/", false, false,
         false, true},
        {"https://t\u0430llowmere." + domain.substr(domain.find('.') + 1) + "/", false, false,
         false, true},
        // Full-width letters and dot map to the service domain itself.
        {"https://\uFF2C\uFF35\uFF2D\uFF25\uFF31\uFF0E" + domain + "/", true, false, false, true},
        {"https://" + signin + "/o/oauth2", false, true, false, true},
        {"https://" +
             [&] {
                 // Upper-cases the sign-in host, and the row adds a root dot after it, so one row
                 // covers both spellings that must still match.
                 std::string s = signin;
                 for (auto& c : s) c = static_cast<char>(std::toupper(c));
                 return s;
             }() +
             "./",
         false, true, false, true},
        {"http://" + signin + "/", false, false, false, true},
        {"https://x." + signin + "/", false, false, false, true},
        {"https://appleid.apple.com.evil.com/", false, false, false, true},
        // Documents pages make belong to their origin, not to the shell (is_inside_document).
        {"about:blank", false, false, false, false},
        {"data:text/html,hi", false, false, false, false},
        {"blob:https://" + domain + "/1234", false, false, false, false},
        {std::string(settings::asset_scheme) + "://localhost/index.html", false, false, true,
         false},
        // The platform serves no host name: these are some local web server's.
        {"http://ipc.localhost/cmd", false, false, false, true},
        {"http://asset.localhost/a.js", false, false, false, true},
        {"https://" + std::string(settings::asset_scheme) + ".localhost/", false, false, false,
         true},
        {"ipc://localhost/cmd", false, false, false, false},
        {"asset://localhost/a.js", false, false, false, false},
        {"http://other.localhost/", false, false, false, true},
        {"mailto:a@b.c", false, false, false, true},
        {"facetime-audio:123", false, false, false, true},
        {"javascript:alert(1)", false, false, false, false},
        {"file:///etc/passwd", false, false, false, false},
        {"ftp://" + domain + "/", false, false, false, false},
    };
    // All four answers are checked for each row, so a URL that slips into a second class fails
    // even when its expected class is right.
    for (const auto& c : cases) {
        const url::Url u = parsed(c.url);
        EXPECT_EQ(is_app_url(u), c.app) << c.url;
        EXPECT_EQ(is_auth_url(u), c.auth) << c.url;
        EXPECT_EQ(is_internal_url(u), c.internal) << c.url;
        EXPECT_EQ(is_openable_externally(u), c.openable) << c.url;
    }
}

// The names match whole and in lower case, without the colon: map and facetime-video fail although
// they resemble listed names. MAILTO fails here, but a URL written that way still works, because
// parsing lower-cases the scheme before it is tested.
TEST(Policy, SystemSchemesAreExactlyTheEight) {
    for (auto scheme :
         {"mailto", "tel", "sms", "webcal", "webcals", "facetime", "facetime-audio", "maps"}) {
        EXPECT_TRUE(is_system_scheme(scheme)) << scheme;
    }
    for (auto scheme : {"MAILTO", "http", "https", "file", "javascript", "", "mailto:", "map",
                        "facetime-video", "sip", "callto", "geo"}) {
        EXPECT_FALSE(is_system_scheme(scheme)) << scheme;
    }
}

// What is remembered is the scheme, host and path; user name, port, query and fragment are
// dropped, so :8443/schedules/42?week=3#today comes back as /schedules/42 on the plain host. A
// root dot on the host and percent escapes in the path stay as written. Routes match in exact
// letter case and up to a path boundary, so /schedulesX is refused, and /g/ needs its slash.
TEST(Policy, RememberableUrls) {
    const std::string base = "https://" + domain;
    struct Case {
        std::string url;
        std::optional<std::string> remembered;
    } cases[] = {
        {base + ":8443/schedules/42?week=3#today", base + "/schedules/42"},
        {base + "/schedules", base + "/schedules"},
        {base + "/schedulesX", std::nullopt},
        {base + "/Schedules", std::nullopt},
        {base + "/schedule-generator/run", base + "/schedule-generator/run"},
        {base + "/g/acme", base + "/g/acme"},
        {base + "/g/", base + "/g/"},
        {base + "/g", std::nullopt},
        {base + "/login", std::nullopt},
        {base + "/post-login", std::nullopt},
        {base + "/", std::nullopt},
        {base + "/admin/%C3%A9", base + "/admin/%C3%A9"},
        {"https://user:pw@vorrel." + domain + "./g/team", "https://vorrel." + domain + "./g/team"},
        {"http://" + domain + "/schedules", std::nullopt},
        {"https://evil.com/schedules", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(rememberable_url(parsed(c.url)), c.remembered) << c.url;
}

TEST(Policy, TheThirtyEightRoutesAreRemembered) {
    const char* routes[] = {
        "/g/",
        "/dashboard",
        "/home",
        "/schedules",
        "/schedule-generator",
        "/schedule-studio",
        "/availability",
        "/credentials",
        "/history",
        "/rules",
        "/unassigned",
        "/validate",
        "/confirmations",
        "/lines",
        "/notifications",
        "/reports",
        "/send-email",
        "/site-emails",
        "/solver",
        "/sync-calendars",
        "/system",
        "/tasks",
        "/team-tasks",
        "/chat",
        "/fellows",
        "/profile",
        "/radiologists",
        "/sites",
        "/changelog",
        "/connect-claude",
        "/my-analytics",
        "/my-availability",
        "/my-profile",
        "/my-schedule",
        "/site-billing",
        "/site-profile",
        "/site-schedule",
        "/admin",
    };
    // Ties the list to the number in the test's name, so adding or removing a route here without
    // updating the count stops the build.
    static_assert(std::size(routes) == 38);
    const std::string base = "https://" + domain;
    // Taking each route as a std::string allows the joining and ends_with below, which a char
    // pointer would not. The route that ends in a slash gets a name after it, so /g/ is tested as
    // /g/acme.
    for (const std::string route : routes) {
        const std::string path = route + (route.ends_with('/') ? "acme" : "");
        EXPECT_EQ(rememberable_url(parsed(base + path)), base + path) << route;
    }
    // Near misses of real routes: longer words such as /admins, a shortened one such as /dash, a
    // change of letter case, and pages that are simply not in the list.
    for (auto path : {"/login", "/post-login", "/", "/settings", "/admins", "/g", "/G/acme",
                      "/my-profiles", "/dash", "/reports-old"}) {
        EXPECT_FALSE(rememberable_url(parsed(base + path))) << path;
    }
}

TEST(Policy, DeepLinkTargets) {
    const std::string scheme(settings::deep_link_scheme);
    const std::string base = "https://" + domain;
    struct Case {
        std::vector<std::string> links;
        std::optional<std::string> target;
    } cases[] = {
        {{scheme + ":/home"}, base + "/home"},
        {{scheme + "://home"}, base + "/home"},
        {{scheme + "://schedules/42?week=3#d"}, base + "/schedules/42?week=3#d"},
        {{scheme + "://"}, base + "/"},
        {{scheme + ":"}, base + "/"},
        {{scheme + "://Lumeq." + domain + "/g/acme"}, "https://lumeq." + domain + "/g/acme"},
        {{scheme + "://user:pw@" + domain + ":99/x"}, base + "/x"},
        {{scheme + "://evil.com/home"}, std::nullopt},
        {{scheme + "://evil.com/home", scheme + "://tasks"}, base + "/tasks"},
        {{"https://" + domain + "/home", scheme + "://home"}, base + "/home"},
        {{"https://" + domain + "/home"}, std::nullopt},
        {{scheme + "://a%2f." + domain + "/"}, std::nullopt},
        {{}, std::nullopt},
    };
    for (const auto& c : cases) {
        std::vector<url::Url> links;
        for (const auto& text : c.links) links.push_back(parsed(text));
        const auto target = deep_link_target(links);
        // Stops the test when only one side has a target, so the comparison below never reads an
        // empty optional. The message checks for an empty list first, because one row has no links
        // to name.
        ASSERT_EQ(target.has_value(), c.target.has_value()) << (c.links.empty() ? "" : c.links[0]);
        if (target) {
            EXPECT_EQ(target->href(), *c.target);
        }
    }
}

// The table of hosts and URLs that the bridge's tests read too.
nlohmann::json shared_table() {
    // The path starts at the source folder fixed at build time, so the test does not depend on the
    // folder it is run from. If the file cannot be opened the result is an empty object, and
    // looking up a section with at() then throws, which fails the test as well.
    std::ifstream file(TM_SOURCE_DIR "/tests/web/fixtures/host-classes.json");
    EXPECT_TRUE(file) << "host-classes.json";
    return file ? nlohmann::json::parse(file) : nlohmann::json::object();
}

// The table's text with {domain} and {DOMAIN} filled in; null stands for no host.
std::string with_domain(const nlohmann::json& value) {
    // Each token is replaced once at most, at its first place in the text. The token is a char
    // pointer, so its length is taken through a string_view.
    std::string text = value.is_string() ? value.get<std::string>() : "";
    std::string upper_domain = domain;
    for (char& c : upper_domain) c = static_cast<char>(std::toupper(c));
    for (auto [token, replacement] : {std::pair{"{domain}", domain}, {"{DOMAIN}", upper_domain}}) {
        if (const auto at = text.find(token); at != std::string::npos) {
            text.replace(at, std::string_view(token).size(), replacement);
        }
    }
    return text;
}

// The bridge keeps its own copies of the app-host and sign-in-host tests; both sides read this
// table, so they cannot drift apart.
TEST(Policy, SameAnswersAsTheBridge) {
    const auto table = shared_table();
    for (const auto& row : table.at("appHost")) {
        EXPECT_EQ(is_app_host(with_domain(row[0])), row[1].get<bool>()) << row[0];
    }
    for (const auto& row : table.at("authHost")) {
        // The sign-in test takes a URL, so the bare host is wrapped in https, the one scheme under
        // which a sign-in host can match.
        const std::string host = with_domain(row[0]);
        if (host.empty()) continue;  // a URL without a host is never a sign-in URL
        EXPECT_EQ(is_auth_url(parsed("https://" + host + "/")), row[1].get<bool>()) << host;
    }
    for (const auto& row : table.at("systemSchemeUrls")) {
        const url::Url u = parsed(row[0].get<std::string>());
        EXPECT_EQ(is_system_scheme(u.scheme()), row[1].get<bool>()) << row[0];
    }
}

// The URL classes of the links in the shared table, and where a click on each goes.  The bridge
// decides that in the page: a web link stays when its host is an app host or a sign-in host
// whatever its scheme, any other link leaves only for a system scheme.  Stated here with the
// policy's own functions, so a change on either side that the other does not make fails.
TEST(Policy, LinkDecisionsAsTheBridge) {
    const auto table = shared_table();
    ASSERT_TRUE(table.contains("urls"));
    for (const auto& row : table.at("urls")) {
        const std::string text = with_domain(row[0]);
        const url::Url link = parsed(text);
        // Both sides are compared as sets, so the order in which a row lists its classes does not
        // matter.
        std::set<std::string> classes;
        if (is_app_url(link)) classes.insert("app");
        if (is_auth_url(link)) classes.insert("auth");
        if (is_system_scheme(link.scheme())) classes.insert("system");
        if (is_openable_externally(link)) classes.insert("openable");
        EXPECT_EQ(classes, row[1].get<std::set<std::string>>()) << text;

        bool leaves = is_system_scheme(link.scheme());
        if (link.scheme() == "https" || link.scheme() == "http") {
            const std::string host = link.host().value_or("");
            leaves = !is_app_host(host) && !is_auth_url(parsed("https://" + host + "/"));
        }
        EXPECT_EQ(leaves ? "browser" : "window", row[2].get<std::string>()) << text;
        // What the bridge hands out, the shell accepts and would never have shown itself.
        if (leaves) {
            EXPECT_TRUE(is_openable_externally(link) && !is_app_url(link) && !is_auth_url(link))
                << text;
        }
    }
}

}  // namespace
}  // namespace tallowmere
