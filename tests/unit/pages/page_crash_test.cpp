/*
 * Plays web process crashes against a fake platform with a hand-moved clock and checks how the
 * window answers: a reload, the launch page with a stopped wait, or the launch page marked
 * offline. The first test runs timed schedules through handle_page_crashed and compares the
 * collected outcomes. The second checks the growth of the wait by itself, and the third follows
 * the remembered location through loads and crashes. Each schedule gets a fresh platform and App,
 * so crashes from one case cannot count in the next.
 */
#include "pages/page_crash.h"

#include <gtest/gtest.h>

#include "build_settings.h"
#include "pages/page_events.h"
#include "support/fake_platform.h"

namespace tallowmere {
namespace {

using namespace std::chrono_literals;

const std::string domain(settings::service_domain);
const std::string launch_page = std::string(settings::asset_scheme) + "://" +
                                std::string(settings::service_domain) + "/index.html";

// The target goes in as it is, so the caller must have percent-encoded it already; a raw & in it
// would end the parameter early.
std::string offline_to(const std::string& encoded_target) {
    return launch_page + "?to=" + encoded_target + "&offline=1";
}

// The wait is in seconds, and the target must be encoded here too.
std::string stopped_to(const std::string& encoded_target, int wait) {
    return launch_page + "?to=" + encoded_target + "&stopped=" + std::to_string(wait);
}

// A window's web process ends at each time (ms from the start) while the window shows the URL;
// what the window does each time: "reload" or the address it is sent to.
struct Crash {
    int at;
    std::string label;
    std::string url;
};

TEST(PageCrash, ReloadsOnceThenShowsTheStoppedPageWhenTheEndRepeats) {
    const std::string schedule = "https://" + domain + "/schedules/7?a=1&b=x y";
    // The space shows the two layers of encoding: as part of a URL it becomes %20, and encoding
    // that URL as a parameter turns the percent sign into %25, which gives %2520.
    const std::string encoded_schedule =
        "https%3A%2F%2F" + domain + "%2Fschedules%2F7%3Fa%3D1%26b%3Dx%2520y";
    const std::string to_schedule = stopped_to(encoded_schedule, 10);
    const std::string to_login = stopped_to("https%3A%2F%2F" + domain + "%2Flogin", 10);
    // Each crash in a schedule has one outcome, in the same order. The limit is strict: a gap of
    // 9999 ms continues a run, 10000 ms starts a new one. After a stopped page the gap counts from
    // the end of its wait: stopped at 1000 with a wait of 10 s, a crash at 20999 is 9999 ms past
    // the end and doubles the wait to 20, while one at 21000 is a first crash again and only
    // reloads.
    struct Case {
        std::string what;
        std::vector<Crash> crashes;
        std::vector<std::string> outcomes;
    } cases[] = {
        {"one end", {{0, "main", schedule}}, {"main reload"}},
        {"a second end within 10 s",
         {{0, "main", schedule}, {9999, "main", schedule}},
         {"main reload", "main " + to_schedule}},
        {"a second end 10 s later",
         {{0, "main", schedule}, {10000, "main", schedule}},
         {"main reload", "main reload"}},
        {"every end counts from the one before",
         {{0, "main", schedule}, {10000, "main", schedule}, {15000, "main", schedule}},
         {"main reload", "main reload", "main " + to_schedule}},
        {"the launch page's own end reloads it",
         {{0, "main", schedule}, {1000, "main", schedule}, {2000, "main", to_schedule}},
         {"main reload", "main " + to_schedule, "main reload"}},
        {"and twice in a row sends it to the offline page",
         {{0, "main", to_schedule}, {1000, "main", to_schedule}},
         {"main reload", "main " + offline_to("https%3A%2F%2F" + domain + "%2Flogin")}},
        {"an end soon after the wait continues the run, at once, waiting twice as long",
         {{0, "main", schedule},
          {1000, "main", schedule},
          {1000 + 10000 + 9999, "main", schedule},
          {20999 + 20000 + 9999, "main", schedule}},
         {"main reload", "main " + to_schedule, "main " + stopped_to(encoded_schedule, 20),
          "main " + stopped_to(encoded_schedule, 40)}},
        {"an end long after the wait starts over",
         {{0, "main", schedule},
          {1000, "main", schedule},
          {1000 + 10000 + 10000, "main", schedule},
          {21000 + 1000, "main", schedule}},
         {"main reload", "main " + to_schedule, "main reload", "main " + to_schedule}},
        {"windows count apart",
         {{0, "main", schedule}, {1000, "page-1", schedule}, {2000, "page-1", schedule}},
         {"main reload", "page-1 reload", "page-1 " + to_schedule}},
        {"a sign-in page returns to the default start",
         {{0, "page-1", "https://" + std::string(settings::sign_in_hosts[0]) + "/x"},
          {10, "page-1", "https://" + std::string(settings::sign_in_hosts[0]) + "/x"}},
         {"page-1 reload", "page-1 " + to_login}},
        {"so does a page that is not the service's",
         {{0, "main", "http://" + domain + "/schedules"},
          {10, "main", "http://" + domain + "/schedules"}},
         {"main reload", "main " + to_login}},
        {"and a view that showed nothing",
         {{0, "main", ""}, {10, "main", ""}},
         {"main reload", "main " + to_login}},
    };
    for (const auto& c : cases) {
        testing::FakePlatform platform;
        App app{platform, {}};
        platform.add_window("main");
        platform.add_window("page-1");
        std::vector<std::string> outcomes;
        int now = 0;
        for (const auto& crash : c.crashes) {
            // Crash times count from the start of the schedule but the clock moves by steps, so
            // only the difference is added. Times in a schedule must therefore not go backwards.
            platform.advance(std::chrono::milliseconds(crash.at - now));
            now = crash.at;
            auto& window = *platform.window(crash.label);
            // The window's counters run on through the whole schedule; taking them before the call
            // separates what this crash caused from what earlier ones did.
            const int reloads = window.reloads;
            const std::size_t navigations = window.navigations.size();
            handle_page_crashed(app, crash.label, crash.url);
            if (window.reloads != reloads) outcomes.push_back(crash.label + " reload");
            for (std::size_t i = navigations; i < window.navigations.size(); ++i) {
                outcomes.push_back(crash.label + " " + window.navigations[i]);
            }
        }
        EXPECT_EQ(outcomes, c.outcomes) << c.what;
    }
}

// The wait is 10 s doubled for each further count, so count 6 gives 320 and count 7 would give 640
// but is held at 600. A count of 1000 checks that the doubling does not overflow on a very long
// run.
TEST(PageCrash, TheWaitDoublesUpToTenMinutes) {
    std::vector<long> waits;
    for (int count : {1, 2, 3, 4, 5, 6, 7, 8, 1000})
        waits.push_back(stopped_page_wait(count).count());
    EXPECT_EQ(waits, (std::vector<long>{10, 20, 40, 80, 160, 320, 600, 600, 600}));
}

// The remembered location is the page the next start opens: a page that stopped working twice is
// not it, now or after a later load of it in the same run; other pages still are.
TEST(PageCrash, APageThatStoppedWorkingIsNotRemembered) {
    testing::FakePlatform platform;
    App app{platform, {}};
    platform.add_window("main");
    const std::string broken = "https://" + domain + "/schedules/7";
    const std::string other = "https://" + domain + "/tasks";
    handle_load_finished(app, "main", broken + "?week=2");
    // The location is remembered without its query, so a crash reported with ?week=2 must still be
    // matched to it.
    ASSERT_EQ(last_url(app.state), broken);
    handle_page_crashed(app, "main", broken + "?week=2");
    EXPECT_EQ(last_url(app.state), broken) << "one end is no reason to forget it";
    // The clock has not moved since the first crash, so this one falls within the 10 s and counts
    // as a repeat.
    handle_page_crashed(app, "main", broken + "?week=2");
    EXPECT_EQ(last_url(app.state), "https://" + domain + "/login");
    handle_load_finished(app, "main", broken);
    EXPECT_EQ(last_url(app.state), "https://" + domain + "/login");
    handle_load_finished(app, "main", other);
    EXPECT_EQ(last_url(app.state), other);
    handle_page_crashed(app, "main", broken);
    EXPECT_EQ(last_url(app.state), other) << "another page that was remembered stays";
}

}  // namespace
}  // namespace tallowmere
