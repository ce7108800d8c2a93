// Open at Login: the autostart entry the shell writes, how an entry is read, and the items that
// switch it, which show what the desktop says now.
#include "desktop/open_at_login.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "build_settings.h"
#include "desktop/status_icon.h"
#include "menu/menu_actions.h"
#include "support/fake_platform.h"

namespace tallowmere {
namespace {

using testing::FakePlatform;

const std::filesystem::path autostart = "/home/user/.config/autostart";
const std::filesystem::path entry_file = autostart / (std::string(settings::app_id) + ".desktop");

// The Exec line of the entry for an executable.
std::string exec_line(const std::string& executable) {
    const auto entry = autostart_entry(executable);
    if (!entry) return "(none)";
    const auto at = entry->find("\nExec=");
    return entry->substr(at + 1, entry->find('\n', at + 1) - at - 1);
}

TEST(AutostartEntry, IsADesktopEntryThatStartsTheExecutableHidden) {
    const auto entry = autostart_entry("/usr/bin/tallowmere");
    ASSERT_TRUE(entry);
    EXPECT_EQ(*entry,
              "[Desktop Entry]\n"
              "Type=Application\n"
              "Name=Tallowmere\n"
              "Comment=Starts Tallowmere at login without opening its window\n"
              "Exec=/usr/bin/tallowmere --hidden\n"
              "Icon=" +
                  std::string(settings::app_id) +
                  "\n"
                  "Terminal=false\n"
                  "NoDisplay=true\n"
                  "X-GNOME-Autostart-enabled=true\n");
    EXPECT_TRUE(entry_starts_at_login(*entry));
    EXPECT_EQ(autostart_file_name(), std::string(settings::app_id) + ".desktop");
}

// The Exec key is quoted as the desktop entry format reads it: a reserved character puts the
// path in double quotes with ", `, $ and \ escaped, every backslash is then written twice as in
// any string value, and a % twice.  A path the format cannot carry gives no entry.
TEST(AutostartEntry, TheExecutableIsQuotedAsTheFormatReadsIt) {
    const struct {
        std::string executable;
        std::string exec;
    } cases[] = {
        {"/usr/bin/tallowmere", "Exec=/usr/bin/tallowmere --hidden"},
        {"/opt/My Apps/tallowmere", "Exec=\"/opt/My Apps/tallowmere\" --hidden"},
        {"/opt/a$b\\c\"d", "Exec=\"/opt/a\\\\$b\\\\\\\\c\\\\\"d\" --hidden"},
        {"/opt/it's/t`x`", "Exec=\"/opt/it's/t\\\\`x\\\\`\" --hidden"},
        {"/opt/100%/tallowmere", "Exec=/opt/100%%/tallowmere --hidden"},
        {"/home/zo\xC3\xAB/bin/tallowmere", "Exec=/home/zo\xC3\xAB/bin/tallowmere --hidden"},
        {"/opt/a=b/tallowmere", "Exec=/opt/a=b/tallowmere --hidden"},
        {"/opt/new\nline", "(none)"},
        {"/opt/tab\there", "(none)"},
        {"/opt/\xFF/tallowmere", "(none)"},
        {"", "(none)"},
    };
    for (const auto& c : cases) EXPECT_EQ(exec_line(c.executable), c.exec) << c.executable;
}

TEST(AutostartEntry, AnEntryTurnedOffOrWithoutItsGroupStartsNothing) {
    const struct {
        std::string entry;
        bool starts;
    } cases[] = {
        {"[Desktop Entry]\nType=Application\nExec=tallowmere\n", true},
        {"[Desktop Entry]\nExec=tallowmere\nHidden=false\nX-GNOME-Autostart-enabled=true\n", true},
        {"[Desktop Entry]\nExec=tallowmere\nHidden=true\n", false},
        {"[Desktop Entry]\nExec=tallowmere\nHidden=1\n", false},
        {"[Desktop Entry]\r\nExec=tallowmere\r\nHidden=true\r\n", false},
        {"[Desktop Entry]\nExec=tallowmere\n  Hidden = true  \n", false},
        {"[Desktop Entry]\nExec=tallowmere\nX-GNOME-Autostart-enabled=false\n", false},
        {"[Desktop Entry]\nExec=tallowmere\nX-GNOME-Autostart-enabled=0\n", false},
        {"# Hidden=true\n[Desktop Entry]\nExec=tallowmere\n", true},
        {"[Desktop Entry]\nExec=tallowmere\n[Desktop Action x]\nHidden=true\n", true},
        {"[Desktop Entry]\nExec=tallowmere\nHiddenFoo=true\nNoHidden=true\n", true},
        {"[Desktop Entry]\nExec=tallowmere\nHidden=TRUE\n", true},
        {"[Other]\nExec=tallowmere\n", false},
        {"", false},
    };
    for (const auto& c : cases) EXPECT_EQ(entry_starts_at_login(c.entry), c.starts) << c.entry;
}

struct Shell {
    FakePlatform platform;
    App app{platform, {.executable = "/usr/bin/tallowmere"}};

    std::optional<bool> status_item() {
        if (platform.status_icons.empty()) return std::nullopt;
        for (const auto& item : platform.status_icons.back().menu) {
            if (item.action == open_at_login_action) return item.checked;
        }
        return std::nullopt;
    }
};

// Each road turns it over: the application menu's item, the status icon's, and the bus's
// action, which sets it as asked.  The entry is the record; the status icon shows it at once.
TEST(OpenAtLogin, EachItemTurnsItOverAndTheEntryIsTheRecord) {
    const struct {
        const char* how;
        void (*choose)(App&);
    } roads[] = {
        {"the application menu", [](App& app) { handle_menu_event(app, open_at_login_action); }},
        {"the status icon", [](App& app) { handle_status_menu_chosen(app, open_at_login_action); }},
        {"the action", [](App& app) { set_open_at_login(app, !open_at_login(app)); }},
    };
    for (const auto& road : roads) {
        Shell shell;
        EXPECT_FALSE(open_at_login(shell.app)) << "off until the user turns it on";
        road.choose(shell.app);
        ASSERT_TRUE(shell.platform.files.contains(entry_file)) << road.how;
        EXPECT_EQ(shell.platform.files[entry_file], *autostart_entry("/usr/bin/tallowmere"));
        EXPECT_TRUE(open_at_login(shell.app)) << road.how;
        EXPECT_EQ(shell.status_item(), std::optional(true)) << road.how;
        road.choose(shell.app);
        EXPECT_FALSE(shell.platform.files.contains(entry_file)) << road.how;
        EXPECT_FALSE(open_at_login(shell.app)) << road.how;
        EXPECT_EQ(shell.status_item(), std::optional(false)) << road.how;
        EXPECT_TRUE(shell.platform.warnings.empty()) << road.how;
    }
}

// The user removes or turns off the entry by other means: the items follow the desktop.
TEST(OpenAtLogin, AnEntryChangedElsewhereIsWhatTheItemsShow) {
    Shell shell;
    EXPECT_TRUE(set_open_at_login(shell.app, true));
    shell.platform.files.erase(entry_file);
    EXPECT_FALSE(handle_autostart_changed(shell.app));
    EXPECT_EQ(shell.status_item(), std::optional(false));

    shell.platform.files[entry_file] = "[Desktop Entry]\nExec=x\nX-GNOME-Autostart-enabled=false\n";
    EXPECT_FALSE(handle_autostart_changed(shell.app));
    handle_menu_event(shell.app, open_at_login_action);
    EXPECT_EQ(shell.platform.files[entry_file], *autostart_entry("/usr/bin/tallowmere"))
        << "an entry turned off is turned on again by replacing it";
    EXPECT_EQ(shell.status_item(), std::optional(true));

    // Every showing of the icon reads the entry: a new unread count too.
    shell.platform.files.erase(entry_file);
    show_status_icon(shell.app, 3);
    EXPECT_EQ(shell.status_item(), std::optional(false));
}

TEST(OpenAtLogin, AFailureIsSaidAndChangesNothing) {
    Shell unwritable;
    unwritable.platform.unwritable.insert(entry_file);
    EXPECT_FALSE(set_open_at_login(unwritable.app, true));
    EXPECT_EQ(
        unwritable.platform.warnings,
        std::vector<std::string>{"Open at Login: could not write " + entry_file.string() + "."});
    EXPECT_EQ(unwritable.status_item(), std::optional(false));

    Shell stuck;
    stuck.platform.files[entry_file] = *autostart_entry("/usr/bin/tallowmere");
    stuck.platform.unwritable.insert(entry_file);
    EXPECT_TRUE(set_open_at_login(stuck.app, false));
    EXPECT_EQ(stuck.platform.warnings.size(), 1u);
    EXPECT_EQ(stuck.status_item(), std::optional(true));

    Shell no_folder;
    no_folder.platform.autostart_directory.reset();
    EXPECT_FALSE(set_open_at_login(no_folder.app, true));
    EXPECT_EQ(no_folder.platform.warnings.size(), 1u);
    EXPECT_TRUE(no_folder.platform.files.empty());

    Shell unnameable;
    unnameable.app.facts.executable = "/opt/new\nline/tallowmere";
    EXPECT_FALSE(set_open_at_login(unnameable.app, true));
    EXPECT_EQ(unnameable.platform.warnings.size(), 1u);
    EXPECT_TRUE(unnameable.platform.files.empty());
}

// In a sandbox the desktop's portal writes the entry; the shell asks it with the command that
// starts it hidden inside the sandbox, and writes nothing itself.
TEST(OpenAtLogin, InASandboxThePortalIsAsked) {
    Shell shell;
    shell.app.facts.in_sandbox = true;
    shell.app.facts.executable = "/app/bin/tallowmere";
    set_open_at_login(shell.app, true);
    set_open_at_login(shell.app, false);
    ASSERT_EQ(shell.platform.login_start_requests.size(), 2u);
    EXPECT_TRUE(shell.platform.login_start_requests[0].on);
    EXPECT_EQ(shell.platform.login_start_requests[0].command_line,
              (std::vector<std::string>{"tallowmere", "--hidden"}));
    EXPECT_FALSE(shell.platform.login_start_requests[1].on);
    EXPECT_EQ(shell.platform.calls,
              (std::vector<std::string>{"login start on", "login start off"}));
}

}  // namespace
}  // namespace tallowmere
