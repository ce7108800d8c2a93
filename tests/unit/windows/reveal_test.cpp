#include "windows/reveal.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "app/app.h"
#include "menu/menu_actions.h"
#include "support/fake_platform.h"
#include "windows/main_window.h"

namespace tallowmere {
namespace {

using testing::FakePlatform;

TEST(Reveal, RemapsOnlyAMinimizeTheDisplayCannotUndo) {
    struct Case {
        std::optional<bool> minimized;
        bool undoes_minimize;
        RevealWay expected;
    } cases[] = {
        {true, false, RevealWay::remap},            // Wayland, minimized through the shell
        {true, true, RevealWay::present},           // X11 unminimizes
        {false, false, RevealWay::present},         // Wayland, behind another window
        {std::nullopt, false, RevealWay::present},  // Wayland, nothing known: not remapped
        {std::nullopt, true, RevealWay::present},  {false, true, RevealWay::present},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(reveal_way(c.minimized, c.undoes_minimize), c.expected)
            << "minimized " << (c.minimized ? (*c.minimized ? "yes" : "no") : "unknown")
            << ", display undoes minimize " << c.undoes_minimize;
    }
}

struct RevealCase {
    const char* what;
    bool visible;
    bool minimized;
    bool minimize_known;
    bool undoes_minimize;
    std::vector<std::string> calls;
};

const std::vector<std::string> presented = {"unminimize main", "show main", "focus main"};
const std::vector<std::string> remapped = {"unminimize main", "remap main", "show main",
                                           "focus main"};

// Every way to reveal the main window (the launcher, a link, a notification, a section jump)
// goes through reveal_main, and the help window's through open_help.
TEST(Reveal, TheMainWindowIsPresentedUnlessOnlyAFreshMapBringsItBack) {
    const RevealCase cases[] = {
        {"inactive, shown, Wayland", true, false, false, false, presented},
        {"minimized by the shell, Wayland", true, true, true, false, remapped},
        {"minimized, X11", true, true, true, true, presented},
        {"hidden after a close, Wayland", false, true, true, false, presented},
    };
    for (const auto& c : cases) {
        FakePlatform platform;
        App app{platform, {}};
        app.facts.display_undoes_minimize = c.undoes_minimize;
        auto& main = platform.add_window("main");
        main.visible = c.visible;
        main.minimized = c.minimized;
        main.minimize_known = c.minimize_known;
        platform.calls.clear();
        reveal_main(app);
        EXPECT_EQ(platform.calls, c.calls) << c.what;
        EXPECT_TRUE(main.visible && main.focused && !main.minimized) << c.what;
    }
}

TEST(Reveal, TheHelpWindowMinimizedOnWaylandIsRemapped) {
    FakePlatform platform;
    App app{platform, {}};
    auto& help = platform.add_window("help");
    help.visible = true;
    help.minimized = true;
    help.minimize_known = true;
    platform.calls.clear();
    open_help(app);
    EXPECT_EQ(platform.calls, (std::vector<std::string>{"unminimize help", "remap help",
                                                        "show help", "focus help"}));
}

}  // namespace
}  // namespace tallowmere
