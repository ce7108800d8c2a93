#include "menu/menu_model.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "build_settings.h"

namespace tallowmere {
namespace {

// Every shortcut text of the menus, own items' and standard items' alike.
std::vector<std::string> every_shortcut() {
    std::vector<std::string> texts;
    for (const auto& menu : menu_bar()) {
        for (const auto& entry : menu.entries) {
            if (entry.kind == MenuEntry::Kind::own) {
                texts.insert(texts.end(), entry.own.shortcuts.begin(), entry.own.shortcuts.end());
            } else if (entry.kind == MenuEntry::Kind::standard && entry.standard.shortcut) {
                texts.emplace_back(*entry.standard.shortcut);
            }
        }
    }
    // The key that opens the menus is taken before the page as theirs are.
    texts.emplace_back(open_menus_shortcut);
    return texts;
}

// The keys the GTK layer turns into accelerators: one printable ASCII character, taken as the
// key that types it, or a key by its GDK name (the function keys, the arrows and the named
// editing and paging keys).  Any other text gives no accelerator, and the item no key.
bool is_desktop_key(const std::string& key) {
    if (key.size() == 1) return key[0] > ' ' && key[0] < 0x7F;
    static const std::set<std::string> named = {
        "Left",      "Right",  "Up",     "Down",      "Home", "End",    "Page_Up",
        "Page_Down", "Insert", "Delete", "BackSpace", "Tab",  "Return", "Escape"};
    if (named.contains(key)) return true;
    if (key.size() < 2 || key.size() > 3 || key[0] != 'F' || key[1] == '0') return false;
    int number = 0;
    for (std::size_t i = 1; i < key.size(); ++i) {
        if (key[i] < '0' || key[i] > '9') return false;
        number = number * 10 + (key[i] - '0');
    }
    return number >= 1 && number <= 35;
}

TEST(MenuModel, TheSevenMenusInTheirOrder) {
    std::vector<std::string> titles;
    for (const auto& menu : menu_bar()) titles.emplace_back(menu.title);
    EXPECT_EQ(titles, (std::vector<std::string>{"Tallowmere", "File", "Edit", "View", "Go",
                                                "Window", "Help"}));
}

TEST(MenuModel, EllipsisIsOneCharacter) {
    for (const auto& item : own_items()) {
        EXPECT_EQ(item.label.find("..."), std::string_view::npos) << item.id;
    }
    EXPECT_EQ(own_items()[0].label, "Settings\xE2\x80\xA6");
}

// The own items are the menus' own entries, each once and under an identifier of its own, so
// that a menu item and its key reach the same command.
TEST(MenuModel, OwnItemsAreTheMenusOwnEntriesWithDistinctKeys) {
    std::vector<std::string> in_menus;
    for (const auto& menu : menu_bar()) {
        for (const auto& entry : menu.entries) {
            if (entry.kind == MenuEntry::Kind::own) in_menus.emplace_back(entry.own.id);
        }
    }
    std::vector<std::string> listed;
    std::set<std::string> ids;
    for (const auto& item : own_items()) {
        listed.emplace_back(item.id);
        EXPECT_FALSE(item.id.empty());
        EXPECT_FALSE(item.label.empty()) << item.id;
        EXPECT_TRUE(ids.insert(std::string(item.id)).second) << item.id << " is given twice";
    }
    EXPECT_EQ(listed.size(), 17u);
    EXPECT_EQ(listed, in_menus);
}

// A key given to two items does one of them at random; a key the desktop cannot read silently
// leaves its item without one.  Standard items count too: a key of the shell's own equal to an
// editing key would take it from the page.
TEST(MenuModel, EveryKeyIsOneTheDesktopReadsAndNoKeyIsGivenTwice) {
    std::set<std::string> keys;
    for (const auto& text : every_shortcut()) {
        const auto shortcut = parse_shortcut(text);
        ASSERT_TRUE(shortcut) << text;
        EXPECT_TRUE(is_desktop_key(shortcut->key)) << text;
        const std::string key = std::to_string(shortcut->primary) +
                                std::to_string(shortcut->shift) + std::to_string(shortcut->alt) +
                                shortcut->key;
        EXPECT_TRUE(keys.insert(key).second) << text << " is given twice";
    }
    EXPECT_GE(keys.size(), 20u) << "the menus hold the keys";
}

TEST(MenuModel, TheDesktopKeyGrammar) {
    struct Case {
        const char* key;
        bool readable;
    } cases[] = {
        {"R", true},     {",", true},       {"=", true},     {"+", true},   {"Left", true},
        {"F1", true},    {"F11", true},     {"F35", true},   {"F0", false}, {"F36", false},
        {"F05", false},  {"left", false},   {"Plus", false}, {" ", false},  {"\xC3\xA9", false},
        {"Ctrl", false}, {"PageUp", false}, {"", false},
    };
    for (const auto& c : cases) EXPECT_EQ(is_desktop_key(c.key), c.readable) << c.key;
}

// The editing keys belong to the focused page: the menu shows them but leaves them to it.
TEST(MenuModel, EditingKeysAreLeftToThePageAndNoOthers) {
    const std::set<StandardItem> editing = {StandardItem::undo,  StandardItem::redo,
                                            StandardItem::cut,   StandardItem::copy,
                                            StandardItem::paste, StandardItem::select_all};
    for (const auto& menu : menu_bar()) {
        for (const auto& entry : menu.entries) {
            if (entry.kind != MenuEntry::Kind::standard) continue;
            EXPECT_EQ(entry.standard.key_left_to_page, editing.contains(entry.standard.item))
                << entry.standard.label;
            if (editing.contains(entry.standard.item)) {
                EXPECT_TRUE(entry.standard.shortcut) << entry.standard.label;
            }
        }
    }
}

// Find sits at the end of the Edit menu, as the desktop's other apps place it, and its keys
// reach it only when the page leaves them: a page with a search of its own keeps Ctrl+F.
TEST(MenuModel, FindItemsEndTheEditMenuAndTheirKeysComeAfterThePage) {
    struct Row {
        std::string id, label;
        std::vector<std::string> shortcuts;
    };
    const std::vector<Row> expected = {
        {"find", "Find\u2026", {"CmdOrCtrl+F"}},
        {"find-next", "Find Next", {"CmdOrCtrl+G", "F3"}},
        {"find-previous", "Find Previous", {"CmdOrCtrl+Shift+G", "Shift+F3"}},
    };
    for (const auto& menu : menu_bar()) {
        if (menu.title != "Edit") continue;
        ASSERT_GE(menu.entries.size(), expected.size() + 1);
        const auto tail = menu.entries.end() - static_cast<std::ptrdiff_t>(expected.size());
        EXPECT_EQ((tail - 1)->kind, MenuEntry::Kind::separator);
        for (std::size_t i = 0; i < expected.size(); ++i) {
            const auto& entry = *(tail + static_cast<std::ptrdiff_t>(i));
            ASSERT_EQ(entry.kind, MenuEntry::Kind::own) << expected[i].id;
            EXPECT_EQ(entry.own.id, expected[i].id);
            EXPECT_EQ(entry.own.label, expected[i].label);
            EXPECT_EQ(entry.own.shortcuts, expected[i].shortcuts) << expected[i].id;
        }
    }
    std::set<std::string> page_first;
    for (const auto& item : own_items()) {
        if (item.page_first) page_first.emplace(item.id);
    }
    EXPECT_EQ(page_first, (std::set<std::string>{"find", "find-next", "find-previous"}));
}

// The texts and keys users know the shell by.
TEST(MenuModel, TheItemsUsersRelyOn) {
    const std::map<std::string, std::pair<std::string, std::string>> expected = {
        {"settings", {"Settings\u2026", "CmdOrCtrl+,"}},
        {"print", {"Print\u2026", "CmdOrCtrl+P"}},
        {"reload", {"Reload Page", "CmdOrCtrl+R"}},
        {"help", {"Tallowmere Help", ""}},
    };
    std::size_t found = 0;
    for (const auto& item : own_items()) {
        const auto it = expected.find(std::string(item.id));
        if (it == expected.end()) continue;
        ++found;
        EXPECT_EQ(item.label, it->second.first) << item.id;
        EXPECT_EQ(item.shortcuts.empty() ? "" : item.shortcuts.front(), it->second.second)
            << item.id;
    }
    EXPECT_EQ(found, expected.size());
}

// The words and keys of a Linux desktop: Alt and the arrows are shown for Back and Forward,
// with the bracket keys still taken, and the Window menu maximizes or restores rather than
// zooms.
TEST(MenuModel, LinuxWordsAndKeys) {
    const std::map<std::string, std::vector<std::string>> keys = {
        {"back", {"Alt+Left", "CmdOrCtrl+["}},
        {"forward", {"Alt+Right", "CmdOrCtrl+]"}},
    };
    std::size_t found = 0;
    for (const auto& item : own_items()) {
        const auto it = keys.find(std::string(item.id));
        if (it == keys.end()) continue;
        ++found;
        EXPECT_EQ(item.shortcuts, it->second) << item.id;
    }
    EXPECT_EQ(found, keys.size());

    std::vector<std::string> window_items;
    for (const auto& menu : menu_bar()) {
        if (menu.title != "Window") continue;
        for (const auto& entry : menu.entries) window_items.emplace_back(entry.standard.label);
    }
    EXPECT_EQ(window_items, (std::vector<std::string>{"Minimize", "Maximize", "Restore"}));
}

// Each section row is a Go item with its own number key; the sections are the ones the
// service's pages go to.
TEST(MenuModel, SectionTableGivesTheGoItemsAndTheirSections) {
    std::vector<std::string> go_items;
    for (const auto& menu : menu_bar()) {
        if (menu.title != "Go") continue;
        for (const auto& entry : menu.entries) {
            if (entry.kind == MenuEntry::Kind::own) go_items.emplace_back(entry.own.id);
        }
    }
    std::set<std::string> sections;
    for (const auto& row : section_table) {
        sections.emplace(row.section);
        EXPECT_NE(std::find(go_items.begin(), go_items.end(), row.id), go_items.end()) << row.id;
        for (const auto& own : own_items()) {
            if (own.id != row.id) continue;
            EXPECT_EQ(own.shortcuts, std::vector<std::string>{"CmdOrCtrl+" + std::string(row.key)})
                << row.id;
        }
    }
    EXPECT_EQ(sections, (std::set<std::string>{"home", "schedule", "availability", "people"}));
}

// The product's identity as typed once for the tests, not as the build's settings give it.
nlohmann::json identity() {
    std::ifstream file(TM_SOURCE_DIR "/tests/support/identity.json");
    if (!file) throw std::runtime_error("cannot read tests/support/identity.json");
    return nlohmann::json::parse(file);
}

TEST(MenuModel, AboutCarriesNameVersionCopyrightAndTheServiceSite) {
    const auto about = about_info();
    const auto expected = identity();
    const std::string domain(settings::service_domain);
    EXPECT_EQ(about.name, expected.at("productName").get<std::string>());
    EXPECT_EQ(about.version, expected.at("version").get<std::string>());
    EXPECT_EQ(about.copyright, expected.at("copyright").get<std::string>());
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
