// The menus: seven menus of the shell's own items, which reach handle_menu_event by their
// identifier, and of standard items, which the platform carries out itself (editing, window
// management, About, Quit).  Plain data; the platform turns it into its menus and keyboard
// shortcuts.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tallowmere {

// Shortcuts are written as modifiers and a key joined by "+": "CmdOrCtrl+R", "Alt+Left",
// "CmdOrCtrl+Plus", "F11".  "CmdOrCtrl" is the Control key on this desktop.
struct Shortcut {
    bool primary = false;  // CmdOrCtrl
    bool shift = false;
    bool alt = false;
    // One printable character ("R" is written for the R key, "+" for "Plus") or a named key
    // ("Left", "Right", "F5", "F11").
    std::string key;

    bool operator==(const Shortcut&) const = default;
};

// Nothing for a text that is not a shortcut (unknown modifier, no key, a modifier twice).
std::optional<Shortcut> parse_shortcut(std::string_view text);

struct OwnItem {
    std::string_view id;
    std::string_view label;
    // The first is the one the menu shows; the others are further keys for the same item.
    std::vector<std::string> shortcuts;
    // The focused page's own key handling comes first: the keys reach the item only when the
    // page leaves them (does not call preventDefault on the keydown).
    bool page_first = false;
};

// The items the platform has its own action for, on the window whose menu or key it was.
enum class StandardItem {
    about,
    quit,
    close_window,
    undo,
    redo,
    cut,
    copy,
    paste,
    select_all,
    full_screen,
    minimize,
    // One place in the Window menu: the platform shows the one that applies to the window,
    // Maximize for a normal window and Restore for a maximized one.
    maximize,
    restore,
};

struct StandardEntry {
    StandardItem item;
    std::string_view label;
    std::optional<std::string_view> shortcut;
    // The focused web view answers the key itself, in text fields and in the page alike, so the
    // menu only shows it: a shortcut of the shell's own would take the key from the page.
    bool key_left_to_page = false;
};

struct MenuEntry {
    enum class Kind { own, standard, separator };
    Kind kind;
    OwnItem own;               // kind own
    StandardEntry standard{};  // kind standard
};

struct Menu {
    std::string_view title;
    std::vector<MenuEntry> entries;
};

// The Go menu's jumps to the web apps' main sections; the menu actions read it too.
struct SectionRow {
    std::string_view id;
    std::string_view label;
    std::string_view key;  // the shortcut is CmdOrCtrl and this key
    std::string_view section;
};
inline constexpr std::array<SectionRow, 4> section_table = {{
    {"go-home", "Home", "1", "home"},
    {"go-schedule", "Schedule", "2", "schedule"},
    {"go-availability", "Availability", "3", "availability"},
    {"go-people", "People", "4", "people"},
}};

// The seventeen items of the shell's own, in the order the menus hold them.  Open at Login
// (open_at_login_action) is a check item, whose action the platform keeps in the state the
// desktop's autostart entry has; choosing it turns it over.
std::vector<OwnItem> own_items();

// The menus from left to right: the application menu (named after the product), File, Edit,
// View, Go, Window, Help.
std::vector<Menu> menu_bar();

// The items named after the product: "About <product>" in the application menu, and
// "<product> Help", which is the help window's title too.
std::string_view about_item_label();
std::string_view help_item_label();

// What the button that opens the menus says when the pointer rests on it.
inline constexpr std::string_view menu_button_tooltip = "Menu";
// The key that opens a window's menus, as F10 opens a GNOME app's; written as the menus' keys
// are.
inline constexpr std::string_view open_menus_shortcut = "F10";

// What the About box shows.
struct AboutInfo {
    std::string name;
    std::string version;
    std::string copyright;
    std::string website;
    std::string website_label;
};
AboutInfo about_info();

}  // namespace tallowmere
