#include "lifecycle/lifecycle.h"
#include "lifecycle/setup.h"
#include "windows/main_window.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

#include "build_settings.h"
#include "desktop/status_icon.h"
#include "pages/file_drops.h"
#include "pages/load_watchdog.h"
#include "pages/navigation.h"
#include "pages/page_crash.h"
#include "pages/page_events.h"
#include "support/fake_platform.h"
#include "support/temp_dir.h"
#include "windows/builders.h"

namespace tallowmere {
namespace {

using namespace std::chrono_literals;
using testing::FakePlatform;

const std::string domain(settings::service_domain);
const std::string lumeq(settings::lumeq_host);

struct Shell {
    FakePlatform platform;
    App app{platform, {.work_areas_known = true}};
    testing::TempDir dir;

    explicit Shell(std::optional<std::string> state_file = std::nullopt) {
        app.facts.data_folder = dir.path();
        if (state_file) std::ofstream(dir.path() / "desktop-state.json") << *state_file;
    }
    // links: what the first launch was opened with.
    void start(const std::vector<std::string>& links = {}) {
        std::string error;
        ASSERT_TRUE(setup(app, links, error)) << error;
    }
    testing::FakeWindow& main() { return *platform.window("main"); }
    int count(const std::string& call) {
        return static_cast<int>(std::count(platform.calls.begin(), platform.calls.end(), call));
    }
};

std::string start_in(const std::string& bridge) {
    const auto at = bridge.find("\"start\":");
    return at == std::string::npos ? "" : bridge.substr(at, bridge.find(',', at) - at);
}

TEST(StartUp, ChoosesTheStartUrl) {
    const std::string base = "https://" + domain;
    struct Case {
        std::optional<std::string> state_file;
        std::vector<std::string> launch;
        std::string start;
    } cases[] = {
        {std::nullopt, {}, base + "/login"},
        {"", {}, base + "/login"},
        {"{\"lastUrl\": \"" + base + "/schedules/4\", \"zoom\": null}", {}, base + "/schedules/4"},
        {"{\"lastUrl\": \"https://" + lumeq + "/week\"}", {}, "https://" + lumeq + "/week"},
        {"{\"lastUrl\": \"https://evil.com/schedules\"}", {}, base + "/login"},
        {"{\"lastUrl\": \"http://" + domain + "/schedules\"}", {}, base + "/login"},
        {"{\"lastUrl\": \"not a url\"}", {}, base + "/login"},
        {"{\"lastUrl\": \"" + base + "/schedules\"}", {"tallowmere://tasks/9"}, base + "/tasks/9"},
        {"{\"lastUrl\": \"" + base + "/schedules\"}",
         {"tallowmere://evil.com/x"},
         base + "/schedules"},
        {"{\"lastUrl\": \"" + base + "/schedules\"}",
         {"tallowmere://evil.com/x", "https://" + domain + "/y", "tallowmere://tasks/2?a=b#c"},
         base + "/tasks/2?a=b#c"},
    };
    for (const auto& c : cases) {
        Shell shell(c.state_file);
        shell.start(c.launch);
        EXPECT_EQ(start_in(shell.main().options.bridge_script), "\"start\":\"" + c.start + "\"")
            << c.state_file.value_or("(no file)");
        EXPECT_EQ(shell.main().options.connect_ahead_to, c.start);
    }
}

TEST(StartUp, BuildsTheMainWindowOnTheLaunchPageAndShowsItAtOnce) {
    Shell shell("{\"lastUrl\": null, \"zoom\": 1.25}");
    shell.start();
    const WindowOptions& options = shell.main().options;
    // On the service's domain, so that the engine keeps the service's pages in the launch
    // page's process.
    EXPECT_EQ(options.url, std::string(settings::asset_scheme) + "://" +
                               std::string(settings::service_domain) + "/index.html");
    EXPECT_EQ(options.title, "Tallowmere");
    EXPECT_EQ(options.inner_size, (Size{1360, 880}));
    EXPECT_EQ(options.min_inner_size, (Size{600, 440}))
        << "half of a 1280 x 720 screen with a panel";
    EXPECT_EQ(options.position, (Point{280, 160})) << "centred on the 1920 x 1200 monitor";
    EXPECT_TRUE(options.overlay_title_bar);
    EXPECT_EQ(shell.main().zoom, 1.25);
    // Until the launch page draws, the window shows its body's colour: white, or #0b0d12 dark.
    ASSERT_TRUE(options.backdrop);
    EXPECT_EQ(options.backdrop->light, (Rgb{0xff, 0xff, 0xff}));
    EXPECT_EQ(options.backdrop->dark, (Rgb{0x0b, 0x0d, 0x12}));
    // Built in its place and shown as it is built, before its first page is asked for.
    EXPECT_TRUE(options.visible);
    EXPECT_TRUE(shell.main().visible);
    EXPECT_TRUE(shell.app.state.main_window.revealed);
    EXPECT_EQ(shell.count("show main"), 0) << "nothing shows it a second time";
}

// Values outside the ladder are not moved to its nearest end: 3.0 and 0.25 both become 1.0. The
// closing brace in the searched text marks the end of the number, so that 1.05 would not pass for
// 1.0.
TEST(StartUp, AStoredZoomOutsideTheLadderGivesPagesZoomOne) {
    for (const char* zoom : {"3.0", "0.25", "-1.0"}) {
        Shell shell(std::string("{\"lastUrl\": null, \"zoom\": ") + zoom + "}");
        shell.start();
        EXPECT_NE(shell.main().options.bridge_script.find("\"zoom\":1.0}"), std::string::npos)
            << zoom;
        EXPECT_EQ(shell.main().zoom, 1.0) << zoom;
    }
}

TEST(StartUp, WithoutADataDirectoryStillStarts) {
    Shell shell;
    shell.app.facts.data_folder.reset();
    shell.start();
    EXPECT_FALSE(shell.app.state.data_dir);
    EXPECT_NE(start_in(shell.main().options.bridge_script).find("/login"), std::string::npos);
}

TEST(StartUp, ReportsAMainWindowThatCannotBeBuilt) {
    Shell shell;
    shell.platform.fail_build = true;
    std::string error;
    EXPECT_FALSE(setup(shell.app, {}, error));
    EXPECT_EQ(error, "no display");
    EXPECT_TRUE(shell.platform.timers.empty());
}

// The window is shown once, at start: neither its loads nor time show it again once the user
// closed it.
TEST(Reveal, AClosedWindowStaysHiddenThroughLoadsAndTime) {
    Shell shell;
    shell.start();
    EXPECT_TRUE(shell.main().visible);
    EXPECT_TRUE(handle_close_requested(shell.app, "main"));
    // The two loads of an ordinary start, the launch page and then the service's page, both
    // arriving after the user has closed the window.
    handle_load_finished(shell.app, "main", "tallowmere-app://localhost/index.html");
    handle_load_finished(shell.app, "main", "https://" + domain + "/login");
    // Long enough for the memory release that the close and the loads ask for to have run as well,
    // so any timer still listed afterwards would be a stray one.
    shell.platform.advance(10s);
    EXPECT_FALSE(shell.main().visible);
    EXPECT_EQ(shell.count("show main"), 0);
    EXPECT_TRUE(shell.platform.timers.empty()) << "no timer waits to reveal the window";
}

TEST(Reveal, RevealMainAfterAStartShowsTheClosedWindowAgain) {
    Shell shell;
    shell.start();
    EXPECT_TRUE(handle_close_requested(shell.app, "main"));
    handle_reopen(shell.app);
    EXPECT_TRUE(shell.main().visible);
    EXPECT_TRUE(shell.main().focused);
    // Building the window visible records no show call, so the single one counted here comes from
    // handle_reopen.
    EXPECT_EQ(shell.count("show main"), 1);
}

// What start-up, page loads and a hidden page freed goes back to the system once the main
// window's page has settled and once the window has hidden: one release for a burst of them.
TEST(MemoryRelease, FollowsTheMainWindowsLoadsAndItsHiding) {
    const std::string page = "https://" + domain + "/login";
    const struct {
        const char* what;
        // A plain function pointer, which only a lambda without captures converts to; this is why
        // the page's URL is passed in as an argument.
        void (*act)(App&, const std::string&);
        int releases;
    } cases[] = {
        {"a load of the main window",
         [](App& app, const std::string& url) { handle_load_finished(app, "main", url); }, 1},
        {"three loads in a row",
         [](App& app, const std::string& url) {
             for (int i = 0; i < 3; ++i) handle_load_finished(app, "main", url);
         },
         1},
        {"a load of another window",
         [](App& app, const std::string& url) { handle_load_finished(app, "page-1", url); }, 0},
        {"the main window closed",
         [](App& app, const std::string&) { handle_close_requested(app, "main"); }, 1},
    };
    for (const auto& c : cases) {
        Shell shell;
        shell.start();
        // Present in each case, so that the 0 for a load of page-1 comes from its label and not
        // from a missing window. That same 0 shows that start() by itself schedules no release.
        shell.platform.add_window("page-1");
        c.act(shell.app, page);
        EXPECT_EQ(shell.count("release memory"), 0) << c.what << ": not at once";
        shell.platform.advance(10s);
        EXPECT_EQ(shell.count("release memory"), c.releases) << c.what;
    }
    // Released, a later hiding releases again.
    Shell shell;
    // The load and the close are ten seconds apart, so the first release has run before the second
    // is asked for and they count as 2, not as one burst.
    shell.start();
    handle_load_finished(shell.app, "main", page);
    shell.platform.advance(10s);
    handle_close_requested(shell.app, "main");
    shell.platform.advance(10s);
    EXPECT_EQ(shell.count("release memory"), 2);
}

// A start at login builds the window and loads the start page unseen: neither its loads nor
// time show it, and nothing maps it until a launch, the status icon or a link asks.
// A link in the same launch asks at once.
TEST(Reveal, AStartAtLoginStaysHiddenUntilAskedFor) {
    const struct {
        const char* how;
        void (*ask)(App&);
    } askers[] = {
        {"a second launch", [](App& app) { handle_reopen(app); }},
        {"the status icon", [](App& app) { handle_status_icon_activated(app); }},
        {"a link", [](App& app) { open_in_main(app, "https://" + domain + "/schedules"); }},
    };
    for (const auto& asker : askers) {
        Shell shell;
        shell.app.facts.launched_hidden = true;
        shell.start();
        ASSERT_TRUE(shell.platform.window("main")) << "the window is built and loading";
        handle_load_finished(shell.app, "main", "https://" + domain + "/login");
        shell.platform.advance(10s);
        EXPECT_FALSE(shell.main().visible) << asker.how;
        EXPECT_EQ(shell.count("show main") + shell.count("focus main"), 0) << asker.how;
        asker.ask(shell.app);
        EXPECT_TRUE(shell.main().visible) << asker.how;
        EXPECT_TRUE(shell.main().focused) << asker.how;
    }

    Shell with_link;
    with_link.app.facts.launched_hidden = true;
    with_link.start({"tallowmere://tasks/9"});
    handle_load_finished(with_link.app, "main", "https://" + domain + "/tasks/9");
    EXPECT_TRUE(with_link.main().visible) << "a link opened at login is shown";
}

TEST(Reveal, ReopenUnminimizesShowsAndFocusesEvenWhenVisible) {
    Shell shell;
    shell.start();
    shell.platform.advance(2s);
    shell.main().minimized = true;
    // Drops the calls made by start(), so that the comparison below covers the reopen alone, in
    // its exact order.
    shell.platform.calls.clear();
    handle_reopen(shell.app);
    EXPECT_EQ(shell.platform.calls,
              (std::vector<std::string>{"unminimize main", "show main", "focus main"}));
    EXPECT_FALSE(shell.main().minimized);
}

// Navigation comes before the reveal, so the window is already on its way to the new page when it
// comes forward.
TEST(Reveal, OpenInMainNavigatesThenReveals) {
    Shell shell;
    shell.start();
    shell.platform.calls.clear();
    open_in_main(shell.app, "https://" + domain + "/tasks");
    EXPECT_EQ(shell.platform.calls.front(), "navigate main");
    EXPECT_EQ(shell.main().navigations.back(), "https://" + domain + "/tasks");
    EXPECT_TRUE(shell.main().visible);
    EXPECT_TRUE(shell.app.state.main_window.revealed);
}

// Setup is not run, so there is no window to find. The revealed flag must stay false too, since it
// stands for a window that was really brought forward.
TEST(Reveal, NothingHappensWithoutAMainWindow) {
    FakePlatform platform;
    App app{platform, {}};
    reveal_main(app);
    open_in_main(app, "https://" + domain + "/x");
    EXPECT_TRUE(platform.calls.empty());
    EXPECT_FALSE(app.state.main_window.revealed);
}

// True means the request was answered by hiding, and false lets the window close. The other labels
// belong to no window here, so the answer rests on the label alone, compared exactly: "Main" is
// not "main".
TEST(Close, HidesTheMainWindowAndLetsOthersClose) {
    Shell shell;
    shell.start();
    shell.platform.advance(2s);
    EXPECT_TRUE(handle_close_requested(shell.app, "main"));
    EXPECT_FALSE(shell.main().visible);
    EXPECT_FALSE(handle_close_requested(shell.app, "page-1"));
    EXPECT_FALSE(handle_close_requested(shell.app, "help"));
    EXPECT_FALSE(handle_close_requested(shell.app, "Main"));
}

// A pop-up's window is closed with a watched load, a drag and a crash behind it; the next
// window of its label is sent nowhere by any of them.
TEST(Close, AClosedWindowLeavesNothingForTheNextOfItsLabel) {
    Shell shell;
    AppState& state = shell.app.state;
    const std::string home = "https://" + domain + "/home";
    const std::filesystem::path file = "/home/u/rota.csv";
    shell.platform.files[file] = "a,b";
    for (const auto* label : {"main", "page-1"}) {
        shell.platform.add_window(label);
        handle_load_started(shell.app, label, home);
    }
    handle_load_begun(shell.app, "page-1", "https://" + domain + "/schedules");
    handle_file_drag(shell.app, "page-1", {file});
    handle_page_crashed(shell.app, "page-1", home);
    ASSERT_TRUE(is_watching(state, "page-1"));

    handle_window_closed(shell.app, "page-1");
    shell.platform.windows.erase("page-1");
    EXPECT_EQ(find_window_record(state, "page-1"), nullptr);
    EXPECT_TRUE(shows_inside_document(state, "main")) << "another window's record stays";

    testing::FakeWindow& again = shell.platform.add_window("page-1");
    EXPECT_FALSE(shows_inside_document(state, "page-1"));
    EXPECT_FALSE(is_watching(state, "page-1"));
    EXPECT_EQ(take_dropped_files(shell.app, "page-1"), "[]");
    // Within the first end's repeat limit: only the closed window's end would make it a repeat.
    handle_page_crashed(shell.app, "page-1", home);
    EXPECT_EQ(again.reloads, 1);
    // The closed window's watch is gone with it: its timer probes no one.
    shell.platform.advance(load_watch_limit + 1ms);
    EXPECT_TRUE(again.scripts.empty());
    EXPECT_TRUE(again.navigations.empty());
}

TEST(Close, InFullScreenLeavesFullScreenThenHidesAfterEightHundredMilliseconds) {
    Shell shell;
    shell.start();
    shell.platform.advance(2s);
    shell.main().fullscreen = true;
    EXPECT_TRUE(handle_close_requested(shell.app, "main"));
    EXPECT_EQ(shell.main().fullscreen, false);
    EXPECT_TRUE(shell.main().visible);
    // The hide is due 800 ms after the close: at 799 the window is still up, and one more
    // millisecond hides it.
    shell.platform.advance(799ms);
    EXPECT_TRUE(shell.main().visible);
    shell.platform.advance(1ms);
    EXPECT_FALSE(shell.main().visible);
}

TEST(Close, AFailedFullScreenQueryHidesAtOnce) {
    Shell shell;
    shell.start();
    shell.platform.advance(2s);
    // An empty value stands for a query that failed. It is treated as not being in full screen, so
    // the 800 ms wait is skipped.
    shell.main().fullscreen = std::nullopt;
    EXPECT_TRUE(handle_close_requested(shell.app, "main"));
    EXPECT_FALSE(shell.main().visible);
}

TEST(FullScreen, EachChangeSendsOneSyncAndTheControlsGiveWay) {
    Shell shell("{\"zoom\": 1.25}");
    shell.start();
    // A reference, so that it shows the scripts which the later handler calls add.
    auto& scripts = shell.main().scripts;
    // Full-screen changes arrive as resizes, so the handler compares with the state it last saw. A
    // resize that changes nothing sends no script, and of the two resizes in full screen below
    // only the first does.
    handle_window_resized(shell.app, "main");
    EXPECT_TRUE(scripts.empty());
    EXPECT_TRUE(shell.main().controls_visible);
    shell.main().fullscreen = true;
    handle_window_resized(shell.app, "main");
    handle_window_resized(shell.app, "main");
    ASSERT_EQ(scripts.size(), 1u);
    EXPECT_EQ(scripts[0],
              "window.__tmDesktop && window.__tmDesktop.sync({\"fullscreen\":true,\"zoom\":1.25})");
    EXPECT_FALSE(shell.main().controls_visible);
    shell.main().fullscreen = false;
    handle_window_resized(shell.app, "main");
    ASSERT_EQ(scripts.size(), 2u);
    EXPECT_NE(scripts[1].find("{\"fullscreen\":false,\"zoom\":1.25}"), std::string::npos);
    EXPECT_TRUE(shell.main().controls_visible);
}

TEST(ControlsLayout, TheMainWindowStartsWithTheDesktopsLayoutAndFollowsItsChanges) {
    Shell shell;
    shell.platform.layout_setting = "close,minimize,maximize:";
    shell.start();
    using enum WindowButton;
    const ControlsLayout left{{close, minimize, maximize}, {menu}};
    EXPECT_EQ(shell.main().options.controls, left);
    EXPECT_NE(shell.main().options.bridge_script.find("\"lightsLeft\":40.0"), std::string::npos);
    EXPECT_NE(shell.main().options.bridge_script.find("\"lightsRight\":100.0"), std::string::npos);

    shell.platform.layout_setting = "appmenu:close";
    handle_controls_layout_changed(shell.app);
    const ControlsLayout gnome{{menu}, {close}};
    EXPECT_EQ(shell.main().options.controls, gnome);
    ASSERT_FALSE(shell.main().scripts.empty());
    EXPECT_EQ(shell.main().scripts.back(),
              "window.__tmDesktop && window.__tmDesktop.sync({\"lightsLeft\":40.0,"
              "\"lightsRight\":40.0})");
}

// The app's state holds the full-screen flag for the main window, so a resize of page-1 must
// neither set it nor send a sync.
TEST(FullScreen, OtherWindowsAreNotTracked) {
    Shell shell;
    shell.start();
    ASSERT_TRUE(
        build_secondary_window(shell.app, "page-1", "https://" + domain + "/x", "Tallowmere"));
    shell.platform.window("page-1")->fullscreen = true;
    handle_window_resized(shell.app, "page-1");
    EXPECT_FALSE(shell.app.state.main_window.fullscreen);
    EXPECT_TRUE(shell.platform.window("page-1")->scripts.empty());
}

TEST(PageEvents, FinishedLoadSyncsAndRemembersOnlyTheMainWindowsRoutes) {
    Shell shell;
    shell.start();
    const std::string schedules = "https://" + domain + "/schedules/7?x=1";
    shell.platform.calls.clear();
    handle_load_finished(shell.app, "main", schedules);
    EXPECT_EQ(shell.platform.calls, (std::vector<std::string>{"script main"}));
    // The query is dropped before the URL is remembered: /schedules/7?x=1 is kept as /schedules/7.
    EXPECT_EQ(last_url(shell.app.state), "https://" + domain + "/schedules/7");

    ASSERT_TRUE(
        build_secondary_window(shell.app, "page-1", "https://" + domain + "/x", "Tallowmere"));
    handle_load_finished(shell.app, "page-1", "https://" + domain + "/tasks");
    EXPECT_EQ(last_url(shell.app.state), "https://" + domain + "/schedules/7");
    // A secondary window still gets its sync script; only the remembering is kept to the main
    // window.
    EXPECT_EQ(shell.platform.window("page-1")->scripts.size(), 1u);

    // The login page is not remembered, so the next start returns to the last real page instead.
    handle_load_finished(shell.app, "main", "https://" + domain + "/login");
    EXPECT_EQ(last_url(shell.app.state), "https://" + domain + "/schedules/7");
}

TEST(PageEvents, AFailedLoadIsNotAFinishedOne) {
    Shell shell;
    shell.start();
    const std::string schedules = "https://" + domain + "/schedules";
    handle_load_started(shell.app, "main", schedules);
    handle_load_failed(shell.app, "main", schedules, LoadFailure::failed);
    EXPECT_FALSE(last_url(shell.app.state));
    EXPECT_TRUE(shell.main().scripts.empty()) << "no sync for a page that did not load";
}

// Unicode spaces such as U+00A0, U+2003 and U+3000 are trimmed from the ends like ASCII ones,
// while inner spaces stay. A title with nothing left becomes the app's name. One window serves all
// the rows, so the blank title after "Week 3" also shows that the old title is not kept.
TEST(PageEvents, WindowTitleFollowsThePageTitle) {
    Shell shell;
    shell.start();
    struct Case {
        std::string page, window;
    } cases[] = {
        {"Schedules", "Schedules"},
        {"  Week 3 \t\n", "Week 3"},
        {"   ", "Tallowmere"},
        {"", "Tallowmere"},
        {"\u00a0\u2003Team\u3000", "Team"},
        {"\u2003\u00a0", "Tallowmere"},
        {"Caf\u00e9 \u2014 plan", "Caf\u00e9 \u2014 plan"},
    };
    for (const auto& c : cases) {
        handle_title_changed(shell.app, "main", c.page);
        EXPECT_EQ(shell.main().title, c.window) << c.page;
    }
}

}  // namespace
}  // namespace tallowmere
