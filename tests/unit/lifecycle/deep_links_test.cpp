#include "lifecycle/deep_links.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "build_settings.h"
#include "support/fake_platform.h"

namespace tallowmere {
namespace {

using testing::FakePlatform;

const std::string domain(settings::service_domain);
const std::string lumeq(settings::lumeq_host);
const std::string service = "https://" + domain;

// A running shell whose main window the user has closed (hidden) after minimizing it.
struct Running {
    FakePlatform platform;
    App app{platform, {}};
    Running() {
        auto& main = platform.add_window("main");
        main.visible = false;
        main.minimized = true;
        platform.calls.clear();
    }
    testing::FakeWindow& main() { return *platform.window("main"); }
};

// Where the main window goes for each payload; empty: the payload changes nothing.
struct PayloadCase {
    std::string payload;
    std::string target;
};

TEST(LinkPayload, AMappingLinkNavigatesTheMainWindowThenRevealsIt) {
    const PayloadCase cases[] = {
        {R"(["tallowmere://schedules/4"])", service + "/schedules/4"},
        {R"(["tallowmere:///home"])", service + "/home"},
        {R"(["tallowmere://home"])", service + "/home"},
        {R"(["tallowmere://"])", service + "/"},
        {R"(["tallowmere:schedules"])", service + "/schedules"},
        // A host without a dot is a route of the service, whatever its name.
        {R"(["tallowmere://localhost/x"])", service + "/localhost/x"},
        {R"(["tallowmere://tasks/9?q=1&r=%20#top"])", service + "/tasks/9?q=1&r=%20#top"},
        {R"(["tallowmere://user:secret@schedules:8080/4"])", service + "/schedules/4"},
        {"[\"tallowmere://" + lumeq + "/g/team\"]", "https://" + lumeq + "/g/team"},
        {"[\"tallowmere://Lumeq." + domain + "/g/x\"]", "https://" + lumeq + "/g/x"},
        // White space around and between the elements.
        {" \r\n\t[ \"tallowmere://home\" ,\n\"tallowmere://tasks\" ]\n\t ", service + "/home"},
        // Only the first link that maps counts, and a later one is tried when earlier ones
        // do not.
        {R"(["tallowmere://tasks", "tallowmere://schedules"])", service + "/tasks"},
        {"[\"" + service + "/schedules\", \"tallowmere://tasks/2\"]", service + "/tasks/2"},
        {R"(["tallowmere://evil.com/schedules", "tallowmere://tasks/3"])", service + "/tasks/3"},
        {R"(["mailto:a@evil.com", "tallowmere://home"])", service + "/home"},
        // JSON escapes are read before the link is.
        {R"(["tallowmere:\/\/sched\u0075les\/5"])", service + "/schedules/5"},
        {R"(["tallowmere://schedules/caf\u00e9"])", service + "/schedules/caf%C3%A9"},
    };
    for (const auto& c : cases) {
        Running shell;
        handle_link_payload(shell.app, c.payload);
        ASSERT_EQ(shell.main().navigations, std::vector<std::string>{c.target}) << c.payload;
        EXPECT_EQ(shell.platform.calls,
                  (std::vector<std::string>{"navigate main", "unminimize main", "show main",
                                            "focus main"}))
            << c.payload;
        EXPECT_TRUE(shell.main().visible && shell.main().focused && !shell.main().minimized);
        EXPECT_TRUE(shell.app.state.main_window.revealed)
            << "the timer must not show it a second time";
    }
}

TEST(LinkPayload, AnythingElseChangesNothingAndLeavesTheWindowHidden) {
    const std::string cases[] = {
        // Links that stand for no page of the service.
        R"(["tallowmere://evil.com/schedules"])",
        "[\"tallowmere://" + domain + ".evil.com/x\"]",
        "[\"tallowmere://evil" + domain + "/x\"]",
        "[\"" + service + "/schedules\"]",
        "[\"http://" + domain + "/schedules\"]",
        R"(["mailto:someone@example.com"])",
        R"x(["javascript:alert(1)"])x",
        R"(["Tallowmere-App://localhost/index.html"])",
        R"([])",
        // Not a JSON array of strings: ignored as a whole, even where one element would map.
        R"(["tallowmere://schedules", 1])",
        R"(["tallowmere://schedules", null])",
        R"([["tallowmere://schedules"]])",
        R"(["tallowmere://schedules", ["x"]])",
        R"({"url": "tallowmere://schedules"})",
        R"([{"url": "tallowmere://schedules"}])",
        R"("tallowmere://schedules")",
        "null",
        "",
        "   ",
        R"(["tallowmere://schedules"] x)",
        R"(["tallowmere://schedules"],)",
        R"(["tallowmere://schedules",])",
        R"(["tallowmere://schedules"][])",
        R"(["tallowmere://schedules")",
        R"(['tallowmere://schedules'])",
        R"(["tallowmere://schedules" "tallowmere://tasks"])",
        R"(["tallowmere://schedules"] // more)",
        "\xEF\xBB\xBF[\"tallowmere://schedules\"]",
        std::string("[\"tallowmere://schedules\"]\0 x", 29),
        std::string("[\"tallowmere://schedules\0\"]", 27),
        "[\"tallowmere://sched\xFFules\"]",
        "[\"tallowmere://sched\tules\"]",
        R"(["tallowmere://schedules\ud800"])",
        // An element that is not an absolute URL spoils the whole list.
        R"(["schedules/4", "tallowmere://schedules"])",
        R"(["tallowmere://schedules", ""])",
        R"(["https://[not-ipv6]/", "tallowmere://schedules"])",
    };
    for (const auto& payload : cases) {
        Running shell;
        handle_link_payload(shell.app, payload);
        EXPECT_TRUE(shell.platform.calls.empty()) << payload;
        EXPECT_FALSE(shell.main().visible) << payload;
        EXPECT_FALSE(shell.app.state.main_window.revealed) << payload;
    }
}

TEST(LinkPayload, EachPayloadStandsOnItsOwnAndTheLaterNavigationWins) {
    Running shell;
    handle_link_payload(shell.app, R"(["tallowmere://schedules/1"])");
    handle_link_payload(shell.app, R"(["tallowmere://evil.com/x"])");
    handle_link_payload(shell.app, R"(["tallowmere://tasks/2"])");
    EXPECT_EQ(shell.main().navigations,
              (std::vector<std::string>{service + "/schedules/1", service + "/tasks/2"}));
}

TEST(LinkPayload, ReadsEveryLinkInOrder) {
    const auto links =
        read_link_payload(R"(["tallowmere://a", "https://evil.com/", "mailto:x@y.z"])");
    ASSERT_TRUE(links);
    std::vector<std::string> hrefs;
    for (const auto& link : *links) hrefs.push_back(link.href());
    EXPECT_EQ(hrefs,
              (std::vector<std::string>{"tallowmere://a", "https://evil.com/", "mailto:x@y.z"}));
}

TEST(OpenedLinks, EveryLinkSurvivesThePayloadUnchanged) {
    // Links as a second launch hands them over: characters JSON must escape, and bytes that
    // are not UTF-8, which are read as U+FFFD the way a browser reads them.
    const std::vector<std::string> links = {
        "tallowmere://schedules/a\"b\\c",     "tallowmere://x/\x01\x1f",
        "tallowmere://schedules/caf\xC3\xA9", "tallowmere://schedules/\xFF",
        "tallowmere://schedules/</script>",   "file:///home/user/schedules"};
    const auto read = read_link_payload(link_payload(links));
    ASSERT_TRUE(read);
    ASSERT_EQ(read->size(), links.size());
    for (std::size_t i = 0; i < links.size(); ++i) {
        const std::string expected =
            i == 3 ? "tallowmere://schedules/%EF%BF%BD" : url::parse(links[i])->href();
        EXPECT_EQ((*read)[i].href(), expected) << links[i];
    }
}

TEST(OpenedLinks, ASecondLaunchsLinksFollowTheSameRules) {
    {
        Running shell;
        handle_opened_links(shell.app, {"file:///tmp/notes", "tallowmere://schedules/7"});
        EXPECT_EQ(shell.main().navigations, std::vector<std::string>{service + "/schedules/7"});
        EXPECT_TRUE(shell.main().visible);
    }
    {
        Running shell;
        handle_opened_links(shell.app, {"tallowmere://evil.com/schedules"});
        handle_opened_links(shell.app, {});
        EXPECT_TRUE(shell.platform.calls.empty());
    }
}

TEST(OpenedLinks, WithoutAMainWindowTheLinkIsDropped) {
    FakePlatform platform;
    App app{platform, {}};
    handle_opened_links(app, {"tallowmere://schedules/7"});
    EXPECT_TRUE(platform.calls.empty());
    EXPECT_FALSE(app.state.main_window.revealed);
}

}  // namespace
}  // namespace tallowmere
