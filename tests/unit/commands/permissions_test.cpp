/*
 * Asks page_may_call about pairs of command and page URL. The service's pages and the launch page
 * get every command in page_commands, sign-in pages get the window drag alone, and other pages get
 * none. Some expectations are written out here, and others are read from a JSON fixture so that
 * this side and the web bridge give the same answers.
 */
#include "commands/permissions.h"

#include <gtest/gtest.h>

#include <cctype>
#include <fstream>
#include <nlohmann/json.hpp>

#include "build_settings.h"

namespace tallowmere {
namespace {

const std::string domain(settings::service_domain);
const std::string local = std::string(settings::asset_scheme) + "://localhost/index.html";

// The rule looks at the parsed host, not at the text. The domain written before an @ is a user
// name, with evil.example as the host, and in a path or query it counts for nothing. A subdomain
// of any depth passes, but it needs the dot before the domain. Another port, a trailing dot or
// plain http is refused.
TEST(Permissions, OnlyTheServicesPagesOverHttpsAndTheLaunchPage) {
    struct Case {
        std::string page;
        bool allowed;
    } cases[] = {
        {local, true},
        {local + "?to=https%3A%2F%2Fx&offline=1", true},
        {"https://" + domain + "/login?next=%2Fhome#top", true},
        {"https://" + domain + "/", true},
        {"https://lumeq." + domain + "/g/acme", true},
        {"https://vorrel." + domain + "/g/acme", true},
        {"https://a.b.c." + domain + "/", true},
        {"https://LUMEQ." + domain + "/", true},  // the parser lower-cases hosts
        {"https://user:secret@" + domain + "/", true},
        {"http://" + domain + "/", false},
        {"http://lumeq." + domain + "/", false},
        {"https://evil" + domain + "/", false},
        {"https://" + domain + ".evil.example/", false},
        {"https://" + domain + "@evil.example/", false},
        {"https://evil.example/" + domain, false},
        {"https://evil.example/?" + domain, false},
        {"https://" + domain + ":8443/", false},  // only the default port
        {"https://" + domain + "./", false},
        {"wss://" + domain + "/", false},
        {"about:blank", false},
        {"data:text/html,x", false},
        {"blob:https://" + domain + "/1234", false},
        {"file:///index.html", false},
        {"", false},
        {"not a url", false},
    };
    for (const auto& c : cases) {
        for (auto command : page_commands) {
            EXPECT_EQ(page_may_call(command, c.page), c.allowed) << command << " from " << c.page;
        }
    }
}

// A sign-in page covers the whole window: the drag is the one command it is given.
TEST(Permissions, SignInPagesMayDragTheWindowAndNothingElse) {
    // Unlike the service's own pages, a sign-in host may have one trailing dot or another port.
    // Two dots, plain http or a further subdomain are refused.
    for (const std::string page : {"https://accounts.google.com/o/oauth2",
                                   "https://appleid.apple.com./", "https://login.live.com:8443/"}) {
        for (auto command : page_commands) {
            EXPECT_EQ(page_may_call(command, page), command == start_window_drag_command)
                << command << " from " << page;
        }
    }
    for (const std::string page : {"http://accounts.google.com/", "https://accounts.google.com../",
                                   "https://www.accounts.google.com/"}) {
        EXPECT_FALSE(page_may_call(start_window_drag_command, page)) << page;
    }
}

// The bridge reads the same table to know which of its commands its page may send.
TEST(Permissions, SameAnswersAsTheBridge) {
    std::ifstream file(TM_SOURCE_DIR "/tests/web/fixtures/host-classes.json");
    ASSERT_TRUE(file) << "host-classes.json";
    const auto table = nlohmann::json::parse(file);
    std::string upper_domain = domain;
    // toupper is defined for unsigned char values and EOF, so a negative char has to be converted
    // first.
    for (char& c : upper_domain) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    const std::pair<std::string, std::string> tokens[] = {
        {"{domain}", domain},
        {"{DOMAIN}", upper_domain},
        {"{appScheme}", std::string(settings::asset_scheme)}};
    // An empty list would let the loop below pass without checking anything.
    ASSERT_FALSE(table.at("commandPages").empty());
    for (const auto& row : table.at("commandPages")) {
        std::string page = row[0].get<std::string>();
        for (const auto& [token, value] : tokens) {
            // Replaces the first occurrence only, so a row can use each token once.
            if (const auto at = page.find(token); at != std::string::npos)
                page.replace(at, token.size(), value);
        }
        // A grant other than "all" and "drag" means no command.
        const std::string grant = row[1].get<std::string>();
        for (auto command : page_commands) {
            const bool expected =
                grant == "all" || (grant == "drag" && command == start_window_drag_command);
            EXPECT_EQ(page_may_call(command, page), expected) << command << " from " << page;
        }
    }
}

// Both pages tried may use the whole table, so the name alone causes the refusal. It must match
// exactly, in case and without an added space.
TEST(Permissions, NoOtherCommandForAnyone) {
    for (auto command : {"desktop_quit", "window_close", "Desktop_notify", "desktop_notify ", "",
                         "plugin:window|start_dragging"}) {
        EXPECT_FALSE(page_may_call(command, local)) << command;
        EXPECT_FALSE(page_may_call(command, "https://" + domain + "/")) << command;
    }
}

}  // namespace
}  // namespace tallowmere
