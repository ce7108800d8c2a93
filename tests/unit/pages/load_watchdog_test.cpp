/*
 * Checks what happens when a page load gets no answer: after load_watch_limit the window either
 * runs a probe script in the page on screen or is sent to the offline page. The tests report load
 * events to the app as a platform would, move the fake clock and read the scripts, navigations and
 * opened URLs that the fake platform recorded. The order of reports matters, since a start settles
 * the navigations before it, so a test reports the page on screen first and the watched navigation
 * after it.
 */
#include "pages/load_watchdog.h"

#include <gtest/gtest.h>

#include "build_settings.h"
#include "pages/page_events.h"
#include "policy/policy.h"
#include "support/fake_platform.h"
#include "windows/assets.h"

namespace tallowmere {
namespace {

using namespace std::chrono_literals;

// The constants below build on this one, and those in one file are initialised from top to bottom,
// so it has to stay first.
const std::string domain(settings::service_domain);
const std::string schedules = "https://" + domain + "/schedules";
// The raw quotes test the escaping: the watchdog's probe is expected to carry them as %22.
const std::string tasks = "https://" + domain + "/tasks?x=\"1\"";
const std::string sign_in = "https://" + std::string(settings::sign_in_hosts[0]) + "/signin";

// What a window reports, at a time in milliseconds from the start.
struct Event {
    int at;
    enum Kind { navigate, started, failed, asked, closed } kind;
    std::string label;
    // Empty for asked and closed, which use the label alone.
    std::string url;
};

// Runs the events on the fake clock in 1 ms steps and gives each probe sent, as
// "<ms> <label> <target>".
std::vector<std::string> probes_for(const std::vector<Event>& events, int until = 15000) {
    testing::FakePlatform platform;
    App app{platform, {}};
    // Each window shows one of the service's pages, which can test the connection itself.
    for (const auto* label : {"main", "page-1"}) {
        platform.add_window(label);
        handle_load_started(app, label, "https://" + domain + "/home");
    }
    std::vector<std::string> probes;
    std::map<std::string, std::size_t> seen;
    // The text before the probe's argument. It is spelled out here rather than taken from
    // probe_script, so a change to the script's form makes the expected probes disappear.
    const std::string prefix = "window.__tmDesktop && window.__tmDesktop.checkReachable(";
    for (int ms = 0; ms <= until; ++ms) {
        // The clock moves before the events of the same millisecond are reported. A timer due at
        // 3500 thus fires ahead of an event at 3500, and a start has to come at 3499 to be in
        // time. Events at 0 come before the clock moves at all.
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
                    handle_load_failed(app, e.label, e.url, LoadFailure::failed);
                    break;
                case Event::asked:  // the engine asks the user for a name and password
                    handle_credentials_asked(app, e.label);
                    break;
                case Event::closed:
                    // The app is not told. A timer that is still running has to cope with a label
                    // that no longer has a window.
                    platform.windows.erase(e.label);
                    break;
            }
        }
        for (const auto& [label, window] : platform.windows) {
            // The script lists only grow, so seen keeps how far each window has been read. Without
            // it a probe would be reported again at each later millisecond.
            for (std::size_t i = seen[label]; i < window.scripts.size(); ++i) {
                const std::string& script = window.scripts[i];
                if (!script.starts_with(prefix)) continue;
                // Cuts the prefix and the closing bracket, which leaves the target as the JSON
                // string with its quotes.
                probes.push_back(std::to_string(ms) + " " + label + " " +
                                 script.substr(prefix.size(), script.size() - prefix.size() - 1));
            }
            seen[label] = window.scripts.size();
        }
    }
    return probes;
}

// The expected times are the navigation's time plus 3500 ms. A navigation at 1000 that replaces
// one at 0 gives a single probe at 4500, and one at 200 after a start at 100 gives 3700. The lists
// are compared whole, so a second probe or one from a cancelled timer fails the case too.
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
        {"a question for credentials settles it: the user takes the time, not the network",
         {{0, Event::navigate, "main", schedules}, {900, Event::asked, "main", ""}},
         {}},
        {"a question settles only the window that asks",
         {{0, Event::navigate, "main", schedules},
          {0, Event::navigate, "page-1", sign_in},
          {900, Event::asked, "page-1", ""}},
         {"3500 main " + q_schedules}},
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

// Has the asset scheme but the service's domain as its host. It counts as a page that can run the
// probe.
const std::string launch_page =
    std::string(settings::asset_scheme) + "://" + domain + "/index.html";

std::string offline_for(const std::string& target) {
    return offline_page_url(target);
}

// When the watchdog's time is up, a page on screen that may call the shell's commands tests the
// connection itself; any other page, or none, cannot ask for the offline page, and the window is
// sent there instead.
TEST(LoadWatchdog, APageOnScreenThatCannotAskForTheOfflinePageIsSentThere) {
    const std::string probe = "probe";
    const std::string offline = offline_for(schedules);
    struct Case {
        // No value means that no load was ever reported as started. That differs from the empty
        // string in the last case, which is a start with an empty URL.
        std::optional<std::string> shown;
        std::string outcome;
    } cases[] = {
        {"https://" + domain + "/login", probe},
        {"https://lumeq." + domain + "/g/acme", probe},
        {launch_page + "?to=x", probe},
        {sign_in, offline},
        {std::nullopt, offline},  // a pop-up that showed nothing yet
        {"https://example.org/", offline},
        {"http://" + domain + "/login", offline},
        {"https://" + domain + ":8443/login", offline},
        {"", offline},
    };
    for (const auto& c : cases) {
        testing::FakePlatform platform;
        App app{platform, {}};
        platform.add_window("main");
        if (c.shown) handle_load_started(app, "main", *c.shown);
        handle_load_begun(app, "main", schedules);
        // Stops 1 ms short of the limit and notes the list sizes, so that what is gathered below
        // comes from the last millisecond alone. The reference to the window stays in use across
        // the advance and sees the new entries.
        platform.advance(load_watch_limit - 1ms);
        const auto& window = *platform.window("main");
        const auto before = std::make_pair(window.scripts.size(), window.navigations.size());
        platform.advance(1ms);
        std::vector<std::string> outcomes;
        for (std::size_t i = before.first; i < window.scripts.size(); ++i) {
            // A script other than the expected probe is kept as its own text, so a failure shows
            // what ran.
            outcomes.push_back(window.scripts[i] == probe_script(schedules) ? probe
                                                                            : window.scripts[i]);
        }
        for (std::size_t i = before.second; i < window.navigations.size(); ++i) {
            outcomes.push_back(window.navigations[i]);
        }
        // One entry is expected: a window that both probed and went to the offline page would
        // fail.
        EXPECT_EQ(outcomes, std::vector<std::string>{c.outcome}) << c.shown.value_or("nothing");
    }
}

// What a failed load leaves in the window, then and once the watchdog's time is up: the page on
// screen with its probe, the engine's error page, the offline page or the browser.  No failure
// leaves the window as it was without a word, but a load stopped on purpose.
TEST(LoadWatchdog, EveryFailedLoadEndsSomewhereThatSaysSo) {
    const std::string stays = "stays";
    const std::string error_page = "error page";
    const std::string next = "https://" + domain + "/tasks";
    struct Case {
        std::string what;
        std::optional<std::string> shown;
        std::optional<std::string> watched;  // a navigation under watch when the load fails
        // May differ from the watched URL. In the last case the load of schedules is cancelled
        // while next is under watch, and the watch on next has to survive.
        std::string failing;
        LoadFailure failure;
        // The single thing that may happen, in words built below. The offline page is given the
        // watched URL where that is a service page. After a failed sign-in step, or a failure with
        // nothing watched, it is given the default start URL.
        std::string outcome;
    } cases[] = {
        {"a service page waits for its probe", schedules, next, next, LoadFailure::failed, "probe"},
        {"so does the launch page", launch_page, next, next, LoadFailure::failed, "probe"},
        {"a sign-in page cannot probe", sign_in, schedules, schedules, LoadFailure::failed,
         "navigate " + offline_for(schedules)},
        {"a sign-in step that fails", sign_in, sign_in + "/next", sign_in + "/next",
         LoadFailure::failed, "navigate " + offline_for(default_start_url())},
        {"a pop-up's first page", std::nullopt, schedules, schedules, LoadFailure::failed,
         "navigate " + offline_for(schedules)},
        {"an unwatched service page", schedules, std::nullopt, "http://" + domain + "/x",
         LoadFailure::failed, "navigate " + offline_for(default_start_url())},
        {"a foreign site goes to the browser", schedules, std::nullopt, "https://example.org/a",
         LoadFailure::failed, "browser https://example.org/a"},
        {"the shell's own page gets the engine's message", schedules, std::nullopt, launch_page,
         LoadFailure::failed, error_page},
        {"a cancelled load on a sign-in page", sign_in, schedules, schedules,
         LoadFailure::cancelled, stays},
        {"a cancelled pop-up load", std::nullopt, std::nullopt, schedules, LoadFailure::cancelled,
         stays},
        {"a cancelled load leaves the navigation that replaced it watched", sign_in, next,
         schedules, LoadFailure::cancelled, "navigate " + offline_for(next)},
    };
    for (const auto& c : cases) {
        testing::FakePlatform platform;
        App app{platform, {}};
        platform.add_window("main");
        if (c.shown) handle_load_started(app, "main", *c.shown);
        if (c.watched) handle_load_begun(app, "main", *c.watched);
        // True tells the engine to show its own error page, which is expected for the shell's
        // launch page alone.
        const bool engine_page = handle_load_failed(app, "main", c.failing, c.failure);
        // Waits past the limit so that a probe or a second navigation that comes late is counted
        // with what the failure did at once.
        platform.advance(load_watch_limit + 1ms);
        std::vector<std::string> outcomes;
        if (engine_page) outcomes.push_back(error_page);
        const auto& window = *platform.window("main");
        for (const auto& script : window.scripts) {
            // Reading c.watched is guarded, since several cases have no watched navigation. Any
            // other script stays as it is and fails the comparison.
            outcomes.push_back(c.watched && script == probe_script(*c.watched) ? "probe" : script);
        }
        for (const auto& to : window.navigations) outcomes.push_back("navigate " + to);
        for (const auto& to : platform.opened) outcomes.push_back("browser " + to);
        // Gives the quiet cases an entry of their own, so that they fit the same comparison with
        // one outcome.
        if (outcomes.empty()) outcomes.push_back(stays);
        EXPECT_EQ(outcomes, std::vector<std::string>{c.outcome}) << c.what;
    }
}

// A cancelled question for the credentials a navigation needs leaves nothing to wait for: the
// window goes to the offline page, which tries the navigation again.  A question for anything
// else (a page already shown) leaves the window as it is.
TEST(LoadWatchdog, ACancelledCredentialsQuestionEndsOnTheOfflinePage) {
    struct Case {
        std::string what;
        std::optional<std::string> shown;
        // When false, the navigation is reported as started before the question comes, so the
        // question no longer belongs to a pending load.
        bool asked_while_watched;
        std::vector<std::string> navigations;
    } cases[] = {
        {"from the launch page", launch_page, true, {offline_for(schedules)}},
        {"from a sign-in page", sign_in, true, {offline_for(schedules)}},
        {"in a pop-up that showed nothing yet", std::nullopt, true, {offline_for(schedules)}},
        {"for a page already shown", launch_page, false, {}},
    };
    for (const auto& c : cases) {
        testing::FakePlatform platform;
        App app{platform, {}};
        platform.add_window("main");
        if (c.shown) handle_load_started(app, "main", *c.shown);
        handle_load_begun(app, "main", schedules);
        if (!c.asked_while_watched) handle_load_started(app, "main", schedules);
        handle_credentials_asked(app, "main");
        // Time passes while the question is open. The watch must not fire here, or the window
        // would get a probe or a navigation of its own before the cancel.
        platform.advance(load_watch_limit + 1ms);
        handle_credentials_cancelled(app, "main");
        // A second wait catches a timer that the cancel left running, which would add another
        // navigation or a script.
        platform.advance(load_watch_limit + 1ms);
        EXPECT_EQ(platform.window("main")->navigations, c.navigations) << c.what;
        // The launch page could run a probe, but after a cancelled question even that window goes
        // straight to the offline page.
        EXPECT_TRUE(platform.window("main")->scripts.empty()) << c.what;
    }
}

TEST(LoadWatchdog, ProbeScriptTestsForTheBridgeFirst) {
    // The check for the object before the call makes the script do nothing in a page without it.
    // Here the raw quote in the URL comes out escaped with a backslash, because probe_script
    // writes the text it is given as a JSON string.
    EXPECT_EQ(probe_script("https://" + domain + "/a\"b"),
              "window.__tmDesktop && window.__tmDesktop.checkReachable(\"https://" + domain +
                  "/a\\\"b\")");
}

}  // namespace
}  // namespace tallowmere
