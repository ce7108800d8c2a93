#include "menu/menu_model.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "build_settings.h"

namespace tallowmere {
namespace {

// One line per entry: "own <id> <label> <shortcuts...>", "std <label> <shortcut>[ page]", "-".
std::string describe(const MenuEntry& entry) {
    switch (entry.kind) {
        case MenuEntry::Kind::separator:
            return "-";
        case MenuEntry::Kind::own: {
            std::string line =
                "own " + std::string(entry.own.id) + " " + std::string(entry.own.label);
            for (const auto& shortcut : entry.own.shortcuts) line += " " + shortcut;
            return line;
        }
        case MenuEntry::Kind::standard: {
            std::string line = "std " + std::string(entry.standard.label);
            if (entry.standard.shortcut) line += " " + std::string(*entry.standard.shortcut);
            if (entry.standard.key_left_to_page) line += " page";
            return line;
        }
    }
    return "?";
}

TEST(MenuModel, TheSevenMenusHoldTheirEntriesInOrder) {
    const std::vector<std::pair<std::string, std::vector<std::string>>> expected = {
        {"Tallowmere",
         {"std About Tallowmere", "-", "own settings Settings\u2026 CmdOrCtrl+,", "-",
          "std Quit CmdOrCtrl+Q"}},
        {"File", {"std Close Window CmdOrCtrl+W", "-", "own print Print\u2026 CmdOrCtrl+P"}},
        {"Edit",
         {"std Undo CmdOrCtrl+Z page", "std Redo CmdOrCtrl+Shift+Z page", "-",
          "std Cut CmdOrCtrl+X page", "std Copy CmdOrCtrl+C page", "std Paste CmdOrCtrl+V page",
          "std Select All CmdOrCtrl+A page"}},
        {"View",
         {"own reload Reload Page CmdOrCtrl+R F5", "-", "own zoom-reset Actual Size CmdOrCtrl+0",
          "own zoom-in Zoom In CmdOrCtrl+= CmdOrCtrl+Plus", "own zoom-out Zoom Out CmdOrCtrl+-",
          "-", "std Full Screen F11"}},
        {"Go",
         {"own back Back CmdOrCtrl+[ Alt+Left", "own forward Forward CmdOrCtrl+] Alt+Right", "-",
          "own go-home Home CmdOrCtrl+1", "own go-schedule Schedule CmdOrCtrl+2",
          "own go-availability Availability CmdOrCtrl+3", "own go-people People CmdOrCtrl+4"}},
        {"Window", {"std Minimize", "std Zoom"}},
        {"Help", {"own help Tallowmere Help"}},
    };
    const auto menus = menu_bar();
    ASSERT_EQ(menus.size(), expected.size());
    for (std::size_t i = 0; i < menus.size(); ++i) {
        EXPECT_EQ(menus[i].title, expected[i].first);
        std::vector<std::string> entries;
        for (const auto& entry : menus[i].entries) entries.push_back(describe(entry));
        EXPECT_EQ(entries, expected[i].second) << expected[i].first;
    }
}

TEST(MenuModel, EllipsisIsOneCharacter) {
    for (const auto& item : own_items()) {
        EXPECT_EQ(item.label.find("..."), std::string_view::npos) << item.id;
    }
    EXPECT_EQ(own_items()[0].label, "Settings\xE2\x80\xA6");
}

// The own items are the menus' own entries, each once, and every shortcut is one the platform
// can read, with no key given to two items.
TEST(MenuModel, OwnItemsAreTheMenusOwnEntriesWithDistinctKeys) {
    std::vector<std::string> in_menus;
    for (const auto& menu : menu_bar()) {
        for (const auto& entry : menu.entries) {
            if (entry.kind == MenuEntry::Kind::own) in_menus.emplace_back(entry.own.id);
        }
    }
    std::vector<std::string> listed;
    std::set<std::string> keys;
    for (const auto& item : own_items()) {
        listed.emplace_back(item.id);
        for (const auto& text : item.shortcuts) {
            const auto shortcut = parse_shortcut(text);
            ASSERT_TRUE(shortcut) << text;
            const std::string key = std::to_string(shortcut->primary) +
                                    std::to_string(shortcut->shift) +
                                    std::to_string(shortcut->alt) + shortcut->key;
            EXPECT_TRUE(keys.insert(key).second) << text << " is given twice";
        }
    }
    EXPECT_EQ(listed.size(), 13u);
    EXPECT_EQ(listed, in_menus);
    for (const auto& menu : menu_bar()) {
        for (const auto& entry : menu.entries) {
            if (entry.kind != MenuEntry::Kind::standard || !entry.standard.shortcut) continue;
            const auto shortcut = parse_shortcut(*entry.standard.shortcut);
            ASSERT_TRUE(shortcut) << *entry.standard.shortcut;
        }
    }
}

TEST(MenuModel, SectionTableGivesTheGoItemsAndTheirSections) {
    const std::vector<std::vector<std::string>> expected = {
        {"go-home", "Home", "1", "home"},
        {"go-schedule", "Schedule", "2", "schedule"},
        {"go-availability", "Availability", "3", "availability"},
        {"go-people", "People", "4", "people"},
    };
    ASSERT_EQ(section_table.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const auto& row = section_table[i];
        EXPECT_EQ((std::vector<std::string>{std::string(row.id), std::string(row.label),
                                            std::string(row.key), std::string(row.section)}),
                  expected[i]);
    }
}

TEST(MenuModel, AboutCarriesNameVersionCopyrightAndTheServiceSite) {
    const auto about = about_info();
    const std::string domain(settings::service_domain);
    EXPECT_EQ(about.name, "Tallowmere");
    EXPECT_EQ(about.version, settings::version);
    EXPECT_EQ(about.copyright, settings::copyright);
    EXPECT_EQ(about.website, "https://" + domain);
    EXPECT_EQ(about.website_label, domain);
}

TEST(MenuModel, ShortcutsParse) {
    struct Case {
        const char* text;
        std::optional<Shortcut> expected;
    } cases[] = {
        {"CmdOrCtrl+R", Shortcut{true, false, false, "R"}},
        {"CmdOrCtrl+Shift+Z", Shortcut{true, true, false, "Z"}},
        {"Alt+Left", Shortcut{false, false, true, "Left"}},
        {"F11", Shortcut{false, false, false, "F11"}},
        {"CmdOrCtrl+=", Shortcut{true, false, false, "="}},
        {"CmdOrCtrl+-", Shortcut{true, false, false, "-"}},
        {"CmdOrCtrl+Plus", Shortcut{true, false, false, "+"}},
        {"CmdOrCtrl+,", Shortcut{true, false, false, ","}},
        {"", std::nullopt},
        {"CmdOrCtrl+", std::nullopt},             // no key
        {"CmdOrCtrl", std::nullopt},              // a modifier alone
        {"CmdOrCtrl+CmdOrCtrl+R", std::nullopt},  // a modifier twice
        {"Super+R", std::nullopt},                // unknown modifier
        {"CmdOrCtrl++", std::nullopt},            // the key "+" is written "Plus"
        {"cmdorctrl+R", std::nullopt},            // names are compared exactly
    };
    for (const auto& c : cases) EXPECT_EQ(parse_shortcut(c.text), c.expected) << c.text;
}

}  // namespace
}  // namespace tallowmere
