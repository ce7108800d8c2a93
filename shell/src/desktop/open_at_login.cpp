#include "desktop/open_at_login.h"

#include <algorithm>
#include <vector>

#include "build_settings.h"
#include "desktop/status_icon.h"
#include "text/utf8.h"

namespace tallowmere {
namespace {

std::string hidden_start_argument() {
    return "--" + std::string(hidden_start_option);
}

// An Exec argument as the desktop entry format quotes it: characters the format reserves put
// the argument in double quotes, inside which ", `, $ and \ take a backslash; then, as every
// string value, a backslash is written twice; and a % is written twice, as it is no field
// code.
std::string exec_argument(std::string_view argument) {
    constexpr std::string_view reserved = " \t\n\"'\\><~|&;$*?#()`";
    const bool quoted = argument.empty() || argument.find_first_of(reserved) != std::string::npos;
    std::string word;
    if (quoted) word += '"';
    for (char c : argument) {
        if (quoted && (c == '"' || c == '`' || c == '$' || c == '\\')) word += '\\';
        word += c;
    }
    if (quoted) word += '"';
    std::string value;
    for (char c : word) {
        if (c == '\\') value += '\\';
        if (c == '%') value += '%';
        value += c;
    }
    return value;
}

bool can_carry(std::string_view text) {
    if (!text::is_valid_utf8(text)) return false;
    return std::ranges::none_of(text, [](unsigned char c) { return c < 0x20 || c == 0x7f; });
}

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r'))
        text.remove_suffix(1);
    return text;
}

std::optional<std::filesystem::path> entry_path(App& app) {
    const auto folder = app.platform.autostart_dir();
    if (!folder) return std::nullopt;
    return *folder / autostart_file_name();
}

void show_state(App& app) {
    show_status_icon(app, app.state.badge.count);
}

}  // namespace

std::string autostart_file_name() {
    return std::string(settings::app_id) + ".desktop";
}

std::string background_reason() {
    return "Open " + std::string(settings::product_name) + " when you log in, without its window";
}

std::optional<std::string> autostart_entry(const std::filesystem::path& executable) {
    const std::string path = executable.string();
    if (path.empty() || !can_carry(path)) return std::nullopt;
    const std::string name(settings::product_name);
    return "[Desktop Entry]\n"
           "Type=Application\n"
           "Name=" +
           name +
           "\n"
           "Comment=Starts " +
           name +
           " at login without opening its window\n"
           "Exec=" +
           exec_argument(path) + " " + hidden_start_argument() +
           "\n"
           "Icon=" +
           std::string(settings::app_id) +
           "\n"
           "Terminal=false\n"
           "NoDisplay=true\n"
           "X-GNOME-Autostart-enabled=true\n";
}

bool entry_starts_at_login(std::string_view entry) {
    bool in_main_group = false;
    bool has_main_group = false;
    bool starts = true;
    while (!entry.empty()) {
        const auto end = entry.find('\n');
        const std::string_view line = trimmed(entry.substr(0, end));
        entry.remove_prefix(end == std::string_view::npos ? entry.size() : end + 1);
        if (line.empty() || line.front() == '#') continue;
        if (line.front() == '[') {
            in_main_group = line == "[Desktop Entry]";
            has_main_group = has_main_group || in_main_group;
            continue;
        }
        const auto equals = line.find('=');
        if (!in_main_group || equals == std::string_view::npos) continue;
        const std::string_view key = trimmed(line.substr(0, equals));
        // Booleans as GLib's key files read them, which the session managers use.
        const std::string_view value = trimmed(line.substr(equals + 1));
        if (key == "Hidden" && (value == "true" || value == "1")) starts = false;
        if (key == "X-GNOME-Autostart-enabled" && (value == "false" || value == "0"))
            starts = false;
    }
    return has_main_group && starts;
}

bool open_at_login(App& app) {
    const auto path = entry_path(app);
    if (!path) return false;
    const auto entry = app.platform.read_file(*path);
    return entry && entry_starts_at_login(*entry);
}

bool set_open_at_login(App& app, bool on) {
    const auto& executable = app.facts.executable;
    if (app.facts.in_sandbox) {
        // The portal runs the command inside the sandbox: the executable by its name.
        std::vector<std::string> command;
        if (executable) command = {executable->filename().string(), hidden_start_argument()};
        app.platform.request_login_start(on, command);
        show_state(app);
        return open_at_login(app);
    }
    const auto path = entry_path(app);
    if (!path) {
        app.platform.warn("Open at Login: the desktop has no autostart folder.");
        return open_at_login(app);
    }
    if (on) {
        const auto entry = executable ? autostart_entry(*executable) : std::nullopt;
        if (!entry) {
            app.platform.warn("Open at Login: the app's executable cannot be named in an entry.");
        } else if (!app.platform.write_file(*path, *entry)) {
            app.platform.warn("Open at Login: could not write " + path->string() + ".");
        }
    } else if (!app.platform.remove_file(*path)) {
        app.platform.warn("Open at Login: could not remove " + path->string() + ".");
    }
    show_state(app);
    return open_at_login(app);
}

void toggle_open_at_login(App& app) {
    set_open_at_login(app, !open_at_login(app));
}

bool handle_autostart_changed(App& app) {
    show_state(app);
    return open_at_login(app);
}

}  // namespace tallowmere
