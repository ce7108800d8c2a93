#include "pages/load_watchdog.h"

#include <gtest/gtest.h>

#include "build_settings.h"
#include "pages/page_events.h"
#include "support/fake_platform.h"

namespace tallowmere {
namespace {

using namespace std::chrono_literals;

const std::string domain(settings::service_domain);
const std::string schedules = "https://" + domain + "/schedules";
const std::string tasks = "https://" + domain + "/tasks?x=\"1\"";
const std::string sign_in = "https://" + std::string(settings::sign_in_hosts[0]) + "/signin";

// What a window reports, at a time in milliseconds from the start.
struct Event {
    int at;
    enum Kind { navigate, started, failed, closed } kind;
    std::string label;
    std::string url;
};

// Runs the events on the fake clock in 1 ms steps and gives each probe sent, as
// "<ms> <label> <target>".
std::vector<std::string> probes_for(const std::vector<Event>& events, int until = 15000) {
    testing::FakePlatform platform;
    App app{platform, {}};
    for (const auto* label : {"main", "page-1"}) platform.add_window(label);
    std::vector<std::string> probes;
    std::map<std::string, std::size_t> seen;
    const std::string prefix = "window.__tmDesktop && window.__tmDesktop.checkReachable(";
    for (int ms = 0; ms <= until; ++ms) {
        if (ms > 0) platform.advance(1ms);
        for (const auto& e : events) {
            if (e.at != ms) continue;
            switch (e.kind) {
                case Event::navigate:  // a top-frame load begins
                    handle_load_begun(app, e.label, e.url);
                    break;
                case Event::started:
                    handle_load_started(app, e.label, e.url);
                    break;
                case Event::failed:
                    handle_load_failed(app, e.label, e.url);
                    break;
                case Event::closed:
                    platform.windows.erase(e.label);
                    break;
            }
        }
        for (const auto& [label, window] : platform.windows) {
            for (std::size_t i = seen[label]; i < window.scripts.size(); ++i) {
                const std::string& script = window.scripts[i];
                if (!script.starts_with(prefix)) continue;
                probes.push_back(std::to_string(ms) + " " + label + " " +
                                 script.substr(prefix.size(), script.size() - prefix.size() - 1));
            }
            seen[label] = window.scripts.size();
        }
    }
    return probes;
}

TEST(LoadWatchdog, ProbesOnlyTheNewestUnstartedNavigationOfAWindow) {
    const std::string q_schedules = "\"" + schedules + "\"";
    const std::string q_sign_in = "\"" + sign_in + "\"";
    struct Case {
        std::string what;
        std::vector<Event> events;
        std::vector<std::string> probes;
    } cases[] = {
        {"no answer after 3.5 s",
         {{0, Event::navigate, "main", schedules}},
         {"3500 main " + q_schedules}},
        {"a sign-in step is watched too",
         {{10, Event::navigate, "main", sign_in}},
         {"3510 main " + q_sign_in}},
        {"the target is written as JSON",
         {{0, Event::navigate, "main", tasks}},
         {"3500 main \"https://" + domain + "/tasks?x=%221%22\""}},
        {"a later navigation cancels the earlier timer",
         {{0, Event::navigate, "main", schedules}, {1000, Event::navigate, "main", sign_in}},
         {"4500 main " + q_sign_in}},
        {"a page that starts in time settles it, however long it then takes",
         {{0, Event::navigate, "main", schedules}, {3499, Event::started, "main", schedules}},
         {}},
        {"a start settles only the navigations before it",
         {{0, Event::navigate, "main", schedules},
          {100, Event::started, "main", schedules},
          {200, Event::navigate, "main", sign_in}},
         {"3700 main " + q_sign_in}},
        {"a failed load is no start",
         {{0, Event::navigate, "main", schedules}, {50, Event::failed, "main", schedules}},
         {"3500 main " + q_schedules}},
        {"windows are watched by label",
         {{0, Event::navigate, "main", schedules},
          {0, Event::navigate, "page-1", sign_in},
          {300, Event::started, "page-1", sign_in}},
         {"3500 main " + q_schedules}},
        {"a start in a window that was never watched changes nothing",
         {{0, Event::started, "page-1", schedules}, {10, Event::navigate, "main", schedules}},
         {"3510 main " + q_schedules}},
        {"a closed window causes nothing",
         {{0, Event::navigate, "page-1", schedules}, {2000, Event::closed, "page-1", ""}},
         {}},
        {"internal pages and foreign sites are not watched",
         {{0, Event::navigate, "main",
           std::string(settings::asset_scheme) + "://localhost/index.html"},
          {0, Event::navigate, "main", "https://example.org/"},
          {0, Event::navigate, "main", "http://" + domain + "/schedules"}},
         {}},
        // The foreign page starts instead of the app page that redirected to it.
        {"a foreign page that starts settles the navigation that led to it",
         {{0, Event::navigate, "main", schedules},
          {0, Event::navigate, "main", "https://example.org/"},
          {200, Event::started, "main", "https://example.org/"}},
         {}},
    };
    for (const auto& c : cases) EXPECT_EQ(probes_for(c.events), c.probes) << c.what;
}

TEST(LoadWatchdog, TheErrorPageMayShowOnlyWhenNoWatchedNavigationWaits) {
    testing::FakePlatform platform;
    App app{platform, {}};
    platform.add_window("main");
    EXPECT_TRUE(handle_load_failed(app, "main", "https://example.org/"));
    handle_load_begun(app, "main", schedules);
    EXPECT_FALSE(handle_load_failed(app, "main", schedules)) << "the page on screen stays";
    EXPECT_FALSE(handle_load_failed(app, "main", schedules)) << "and the navigation still waits";
    handle_load_started(app, "main", schedules);
    EXPECT_TRUE(handle_load_failed(app, "main", schedules));
}

TEST(LoadWatchdog, ProbeScriptTestsForTheBridgeFirst) {
    EXPECT_EQ(probe_script("https://" + domain + "/a\"b"),
              "window.__tmDesktop && window.__tmDesktop.checkReachable(\"https://" + domain +
                  "/a\\\"b\")");
}

}  // namespace
}  // namespace tallowmere
