#include "menu/menu_actions.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "build_settings.h"
#include "menu/menu_model.h"
#include "support/fake_platform.h"
#include "windows/builders.h"

namespace tallowmere {
namespace {

using testing::FakePlatform;

const std::string domain(settings::service_domain);

struct Shell {
    FakePlatform platform;
    App app{platform, {.executable = "/usr/bin/tallowmere"}};

    explicit Shell(std::vector<std::string> labels = {"main"}) {
        for (const auto& label : labels) platform.add_window(label);
        platform.calls.clear();
    }
    testing::FakeWindow& window(std::string_view label) { return *platform.window(label); }
};

TEST(MenuActions, TargetIsTheFirstFocusedWindowElseMain) {
    struct Case {
        const char* name;
        std::vector<std::string> windows;
        std::vector<std::string> focused;
        std::vector<std::string> failing;  // the focus question fails
        std::optional<std::string> expected;
    } cases[] = {
        {"help in front", {"main", "help", "page-1"}, {"help"}, {}, "help"},
        {"pop-up in front", {"main", "page-1"}, {"page-1"}, {}, "page-1"},
        {"main in front", {"main", "page-1"}, {"main"}, {}, "main"},
        {"nothing focused", {"main", "page-1"}, {}, {}, "main"},
        {"two answer yes: platform order",
         {"main", "help", "page-1"},
         {"page-1", "help"},
         {},
         "help"},
        {"a failed question counts as no",
         {"main", "help", "page-1"},
         {"page-1"},
         {"help"},
         "page-1"},
        {"every question fails", {"main", "help"}, {}, {"main", "help"}, "main"},
        {"no main, nothing focused", {"help", "page-1"}, {}, {}, std::nullopt},
        {"no main, pop-up focused", {"page-1"}, {"page-1"}, {}, "page-1"},
        {"no windows", {}, {}, {}, std::nullopt},
    };
    for (const auto& c : cases) {
        Shell shell(c.windows);
        for (const auto& label : c.focused) shell.window(label).focused = true;
        for (const auto& label : c.failing) shell.window(label).focus_query_fails = true;
        EXPECT_EQ(target_window(shell.app), c.expected) << c.name;
    }
}

// Print, reload, back and forward act on the window in front, or on the hidden main window when
// none is.
TEST(MenuActions, WindowBoundItemsActOnTheTarget) {
    struct Case {
        const char* id;
        int printed, reloads;
        std::vector<std::string> scripts;
    } cases[] = {
        {"print", 1, 0, {}},
        {"reload", 0, 1, {}},
        {"back", 0, 0, {"history.back()"}},
        {"forward", 0, 0, {"history.forward()"}},
    };
    for (const auto& c : cases) {
        for (const std::optional<std::string>& front :
             {std::optional<std::string>("help"), std::optional<std::string>()}) {
            Shell shell({"main", "help", "page-1"});
            shell.window("main").visible = false;
            if (front) shell.window(*front).focused = true;
            shell.platform.print_error = "no printer";  // ignored
            handle_menu_event(shell.app, c.id);
            const std::string target = front.value_or("main");
            for (const char* label : {"main", "help", "page-1"}) {
                const auto& w = shell.window(label);
                const bool is_target = label == target;
                EXPECT_EQ(w.printed, is_target ? c.printed : 0) << c.id << " " << label;
                EXPECT_EQ(w.reloads, is_target ? c.reloads : 0) << c.id << " " << label;
                EXPECT_EQ(w.scripts, is_target ? c.scripts : std::vector<std::string>{})
                    << c.id << " " << label;
            }
            EXPECT_FALSE(shell.window("main").visible) << c.id << ": the main window stays hidden";
        }
        Shell none(std::vector<std::string>{"page-1"});
        handle_menu_event(none.app, c.id);
        EXPECT_TRUE(none.platform.calls.empty()) << c.id << " without a target";
    }
}

// Find opens the bar of the window in front, or of the hidden main window when none is; the
// steps go to the same window.
TEST(MenuActions, FindItemsActOnTheTarget) {
    const std::vector<std::pair<const char*, const char*>> cases = {
        {"find", "bar"}, {"find-next", "next"}, {"find-previous", "previous"}};
    for (const auto& [id, expected] : cases) {
        for (const std::optional<std::string>& front :
             {std::optional<std::string>("page-1"), std::optional<std::string>()}) {
            Shell shell({"main", "page-1"});
            shell.window("main").visible = false;
            if (front) shell.window(*front).focused = true;
            handle_menu_event(shell.app, id);
            const std::string target = front.value_or("main");
            for (const char* label : {"main", "page-1"}) {
                EXPECT_EQ(shell.window(label).finds, label == target
                                                         ? std::vector<std::string>{expected}
                                                         : std::vector<std::string>{})
                    << id << " " << label;
            }
            EXPECT_FALSE(shell.window("main").visible) << id << ": the main window stays hidden";
        }
    }
}

TEST(MenuActions, ZoomItemsStepEveryWindow) {
    Shell shell({"main", "help", "page-1"});
    shell.window("help").focused = true;
    const std::vector<std::pair<const char*, double>> steps = {
        {"zoom-in", 1.1},   {"zoom-in", 1.25},   {"zoom-in", 1.5},
        {"zoom-out", 1.25}, {"zoom-reset", 1.0}, {"zoom-out", 0.9},
    };
    for (const auto& [id, expected] : steps) {
        handle_menu_event(shell.app, id);
        EXPECT_DOUBLE_EQ(zoom(shell.app.state), expected) << id;
        for (const char* label : {"main", "help", "page-1"}) {
            EXPECT_DOUBLE_EQ(shell.window(label).zoom, expected) << id << " " << label;
        }
    }
}

TEST(MenuActions, SectionJumpScriptAsksTheBridgeElseLoadsTheStart) {
    EXPECT_EQ(
        section_jump_script("schedule"),
        "window.__tmDesktop ? window.__tmDesktop.go(\"schedule\") : location.assign(\"https://" +
            domain + "/login\")");
    // The name goes in as a string literal, whatever it holds.
    EXPECT_EQ(
        section_jump_script("a\"b\\"),
        "window.__tmDesktop ? window.__tmDesktop.go(\"a\\\"b\\\\\") : location.assign(\"https://" +
            domain + "/login\")");
}

// Every jump reveals the main window, even hidden after a close, and runs in its page alone,
// whichever window was in front.
TEST(MenuActions, SectionItemsRevealMainAndJumpThere) {
    std::vector<std::pair<std::string, std::string>> cases = {{"settings", "settings"}};
    for (const auto& row : section_table) cases.emplace_back(row.id, row.section);
    for (const auto& [id, section] : cases) {
        Shell shell({"main", "page-1"});
        auto& main = shell.window("main");
        main.visible = false;
        main.minimized = true;
        shell.window("page-1").focused = true;
        handle_menu_event(shell.app, id);
        EXPECT_TRUE(main.visible && main.focused && !main.minimized) << id;
        EXPECT_TRUE(shell.app.state.main_window.revealed) << id;
        EXPECT_EQ(main.scripts, std::vector<std::string>{section_jump_script(section)}) << id;
        EXPECT_TRUE(shell.window("page-1").scripts.empty()) << id;
        EXPECT_EQ(shell.platform.calls, (std::vector<std::string>{"unminimize main", "show main",
                                                                  "focus main", "script main"}))
            << id << ": the page is asked once the window is forward";
    }
    Shell no_main({"page-1"});
    handle_menu_event(no_main.app, "go-home");
    EXPECT_TRUE(no_main.platform.calls.empty());
    EXPECT_FALSE(no_main.app.state.main_window.revealed);
}

// An item of the menus whose identifier handle_menu_event does not know would do nothing at all;
// each does something, and no two the same thing.
TEST(MenuActions, EveryOwnItemOfTheMenusIsHandled) {
    std::set<std::vector<std::string>> effects;
    for (const auto& item : own_items()) {
        Shell shell({"main", "page-1"});
        shell.window("page-1").focused = true;
        handle_menu_event(shell.app, item.id);
        EXPECT_FALSE(shell.platform.calls.empty()) << item.id << " does nothing";
        std::vector<std::string> effect = shell.platform.calls;
        for (const auto& label : {"main", "page-1"}) {
            if (auto* w = shell.platform.window(label)) {
                effect.insert(effect.end(), w->scripts.begin(), w->scripts.end());
                effect.push_back(std::to_string(w->zoom));
            }
        }
        EXPECT_TRUE(effects.insert(effect).second) << item.id << " does what another item does";
    }
}

TEST(MenuActions, UnknownIdentifiersChangeNothing) {
    for (const char* id : {"", "Reload", "reload ", " help", "go-home2", "go-", "home", "schedule",
                           "zoom", "quit", "about", "copy", "minimize", "settings\u2026"}) {
        Shell shell({"main", "help"});
        shell.window("help").focused = true;
        handle_menu_event(shell.app, id);
        EXPECT_TRUE(shell.platform.calls.empty()) << '"' << id << '"';
        EXPECT_FALSE(shell.app.state.persisted.zoom.has_value()) << id;
    }
}

TEST(MenuActions, HelpComesForwardOrIsBuiltOrOpensInMain) {
    const std::string support = "https://" + domain + "/support";
    EXPECT_EQ(support_url(), support);

    // No help window yet: a secondary window on the support page.
    {
        Shell shell;
        shell.app.state.persisted.zoom = 1.25;
        handle_menu_event(shell.app, "help");
        const auto* help = shell.platform.window("help");
        ASSERT_NE(help, nullptr);
        EXPECT_EQ(help->options.url, support);
        EXPECT_EQ(help->title, "Tallowmere Help");
        EXPECT_EQ(help->options.inner_size, secondary_inner_size);
        EXPECT_EQ(help->options.min_inner_size, secondary_min_inner_size);
        EXPECT_FALSE(help->options.overlay_title_bar);
        EXPECT_TRUE(help->visible);
        EXPECT_DOUBLE_EQ(help->zoom, 1.25);
        EXPECT_TRUE(shell.window("main").navigations.empty());

        // Chosen again: the same window comes forward, nothing is built.
        shell.platform.calls.clear();
        shell.platform.window("help")->minimized = true;
        handle_menu_event(shell.app, "help");
        EXPECT_EQ(shell.platform.calls,
                  (std::vector<std::string>{"unminimize help", "show help", "focus help"}));
        EXPECT_TRUE(shell.window("help").focused && !shell.window("help").minimized);

        // Closed (destroyed): the next choice builds a new one.
        shell.platform.windows.erase("help");
        shell.platform.calls.clear();
        handle_menu_event(shell.app, "help");
        EXPECT_EQ(shell.platform.calls.front(), "build help");
        EXPECT_NE(shell.platform.window("help"), nullptr);
    }
    // It cannot be built: the support page in the main window, revealed.
    {
        Shell shell;
        shell.window("main").visible = false;
        shell.platform.fail_build = true;
        handle_menu_event(shell.app, "help");
        EXPECT_EQ(shell.platform.window("help"), nullptr);
        EXPECT_EQ(shell.window("main").navigations, std::vector<std::string>{support});
        EXPECT_TRUE(shell.window("main").visible && shell.window("main").focused);
    }
    // Neither can be had: nothing happens.
    {
        Shell shell(std::vector<std::string>{});
        shell.platform.fail_build = true;
        handle_menu_event(shell.app, "help");
        EXPECT_EQ(shell.platform.calls, std::vector<std::string>{"build help"});
    }
}

}  // namespace
}  // namespace tallowmere
