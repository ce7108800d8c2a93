#include "commands/permissions.h"

#include <gtest/gtest.h>

#include "build_settings.h"

namespace tallowmere {
namespace {

const std::string domain(settings::service_domain);
const std::string local = std::string(settings::asset_scheme) + "://localhost/index.html";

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
        {"https://accounts.google.com/o/oauth2", false},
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

TEST(Permissions, NoOtherCommandForAnyone) {
    for (auto command : {"desktop_quit", "window_close", "Desktop_notify", "desktop_notify ", "",
                         "plugin:window|start_dragging"}) {
        EXPECT_FALSE(page_may_call(command, local)) << command;
        EXPECT_FALSE(page_may_call(command, "https://" + domain + "/")) << command;
    }
}

}  // namespace
}  // namespace tallowmere
