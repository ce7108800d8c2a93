#include "menu/menu_model.h"

#include <utility>

#include "build_settings.h"
#include "desktop/open_at_login.h"

namespace tallowmere {
namespace {

MenuEntry own(OwnItem item) {
    return {MenuEntry::Kind::own, std::move(item), {}};
}

MenuEntry standard(StandardEntry entry) {
    return {MenuEntry::Kind::standard, {}, entry};
}

MenuEntry separator() {
    return {MenuEntry::Kind::separator, {}, {}};
}

OwnItem own_item(std::string_view id, std::string_view label,
                 std::vector<std::string> shortcuts = {}) {
    return {id, label, std::move(shortcuts)};
}

OwnItem section_item(const SectionRow& row) {
    return {row.id, row.label, {"CmdOrCtrl+" + std::string(row.key)}};
}

// The keys other desktop apps here give the same commands (a browser's F5 and Alt+arrows, the
// key that is labelled "+") come after the ones the menu shows.
OwnItem settings_item() {
    return own_item("settings", "Settings\u2026", {"CmdOrCtrl+,"});
}
// A check item: the platform gives its action the state the desktop's entry has.
OwnItem open_at_login_item() {
    return own_item(open_at_login_action, open_at_login_label);
}
OwnItem print_item() {
    return own_item("print", "Print\u2026", {"CmdOrCtrl+P"});
}
OwnItem reload_item() {
    return own_item("reload", "Reload Page", {"CmdOrCtrl+R", "F5"});
}
OwnItem zoom_reset_item() {
    return own_item("zoom-reset", "Actual Size", {"CmdOrCtrl+0"});
}
OwnItem zoom_in_item() {
    return own_item("zoom-in", "Zoom In", {"CmdOrCtrl+=", "CmdOrCtrl+Plus"});
}
OwnItem zoom_out_item() {
    return own_item("zoom-out", "Zoom Out", {"CmdOrCtrl+-"});
}
// Alt and the arrows are what a Linux browser shows for Back and Forward; the bracket keys are
// kept for those who learned them.
OwnItem back_item() {
    return own_item("back", "Back", {"Alt+Left", "CmdOrCtrl+["});
}
OwnItem forward_item() {
    return own_item("forward", "Forward", {"Alt+Right", "CmdOrCtrl+]"});
}
// The page's keys come first: a page with a search of its own keeps Ctrl+F, as in a browser.
OwnItem find_item() {
    return {"find", "Find\u2026", {"CmdOrCtrl+F"}, true};
}
OwnItem find_next_item() {
    return {"find-next", "Find Next", {"CmdOrCtrl+G", "F3"}, true};
}
OwnItem find_previous_item() {
    return {"find-previous", "Find Previous", {"CmdOrCtrl+Shift+G", "Shift+F3"}, true};
}
OwnItem help_item() {
    return own_item("help", help_item_label());
}

bool take_modifier(std::string_view token, Shortcut& shortcut) {
    bool* flag = nullptr;
    if (token == "CmdOrCtrl") flag = &shortcut.primary;
    if (token == "Shift") flag = &shortcut.shift;
    if (token == "Alt") flag = &shortcut.alt;
    if (flag == nullptr || *flag) return false;
    *flag = true;
    return true;
}

}  // namespace

std::optional<Shortcut> parse_shortcut(std::string_view text) {
    Shortcut shortcut;
    // Every "+" separates, except a "+" that is the key itself ("CmdOrCtrl++" is not written;
    // the key is "Plus").
    for (;;) {
        const auto plus = text.find('+');
        if (plus == std::string_view::npos) break;
        if (!take_modifier(text.substr(0, plus), shortcut)) return std::nullopt;
        text.remove_prefix(plus + 1);
    }
    if (text.empty()) return std::nullopt;
    if (text == "CmdOrCtrl" || text == "Shift" || text == "Alt") return std::nullopt;
    shortcut.key = text == "Plus" ? std::string("+") : std::string(text);
    return shortcut;
}

std::vector<OwnItem> own_items() {
    std::vector<OwnItem> items = {settings_item(), open_at_login_item(), print_item(),
                                  find_item(),     find_next_item(),     find_previous_item(),
                                  reload_item(),   zoom_reset_item(),    zoom_in_item(),
                                  zoom_out_item(), back_item(),          forward_item()};
    for (const auto& row : section_table) items.push_back(section_item(row));
    items.push_back(help_item());
    return items;
}

// Services, Hide, Hide Others and Show All of the macOS application menu have no counterpart
// on this desktop (the window manager hides and shows windows), so the menu goes without them.
std::vector<Menu> menu_bar() {
    std::vector<MenuEntry> go = {own(back_item()), own(forward_item()), separator()};
    for (const auto& row : section_table) go.push_back(own(section_item(row)));
    return {
        {settings::product_name,
         {standard({StandardItem::about, about_item_label(), std::nullopt}), separator(),
          own(settings_item()), own(open_at_login_item()), separator(),
          standard({StandardItem::quit, "Quit", "CmdOrCtrl+Q"})}},
        {"File",
         {standard({StandardItem::close_window, "Close Window", "CmdOrCtrl+W"}), separator(),
          own(print_item())}},
        {"Edit",
         {standard({StandardItem::undo, "Undo", "CmdOrCtrl+Z", true}),
          standard({StandardItem::redo, "Redo", "CmdOrCtrl+Shift+Z", true}), separator(),
          standard({StandardItem::cut, "Cut", "CmdOrCtrl+X", true}),
          standard({StandardItem::copy, "Copy", "CmdOrCtrl+C", true}),
          standard({StandardItem::paste, "Paste", "CmdOrCtrl+V", true}),
          standard({StandardItem::select_all, "Select All", "CmdOrCtrl+A", true}), separator(),
          own(find_item()), own(find_next_item()), own(find_previous_item())}},
        {"View",
         {own(reload_item()), separator(), own(zoom_reset_item()), own(zoom_in_item()),
          own(zoom_out_item()), separator(),
          standard({StandardItem::full_screen, "Full Screen", "F11"})}},
        {"Go", std::move(go)},
        {"Window",
         {standard({StandardItem::minimize, "Minimize", std::nullopt}),
          standard({StandardItem::maximize, "Maximize", std::nullopt}),
          standard({StandardItem::restore, "Restore", std::nullopt})}},
        {"Help", {own(help_item())}},
    };
}

std::string_view about_item_label() {
    static const std::string label = "About " + std::string(settings::product_name);
    return label;
}

std::string_view help_item_label() {
    static const std::string label = std::string(settings::product_name) + " Help";
    return label;
}

AboutInfo about_info() {
    return {std::string(settings::product_name), std::string(settings::version),
            std::string(settings::copyright), "https://" + std::string(settings::service_domain),
            std::string(settings::service_domain)};
}

}  // namespace tallowmere
