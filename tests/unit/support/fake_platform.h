// A Platform that records what the core asks of it and owns a fake clock.  It keeps the
// Platform's promises about geometry: a window keeps its place across hiding and showing, and
// reports the place it returns to from maximized or full screen.  What a run knows at start-up
// is not here: tests set the App's StartFacts directly.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "app/platform.h"

namespace tallowmere::testing {

struct FakeWindow {
    WindowOptions options;
    bool visible = false;
    bool minimized = false;
    // Whether is_minimized can tell; by default not, as on Wayland for a minimize the shell did
    // not ask for.
    bool minimize_known = false;
    int remaps = 0;
    bool focused = false;
    std::optional<bool> fullscreen = false;  // nothing: the query fails
    std::string title;
    double zoom = 1.0;
    std::vector<std::string> scripts;
    std::vector<std::string> navigations;
    // The web view's back list, newest first, as the test sets it; leave_page walks it and
    // writes down where the window went: "back to <url>" or "load <url>".
    std::vector<std::string> back_list;
    std::vector<std::string> left_for;
    bool controls_visible = true;
    std::optional<SiteStrip> site_strip;
    // What the engine says of the certificate of the page committed last.
    bool trusted_certificate = true;
    bool maximized = false;
    int printed = 0;
    int moves_begun = 0;
    int lowered = 0;
    int menus_opened = 0;
    int reloads = 0;
    // The find bar's requests, in order: "bar", "next", "previous".
    std::vector<std::string> finds;
    // Makes is_window_focused answer nothing although the window exists.
    bool focus_query_fails = false;
    // Size and place in the normal state, as the window manager would keep them.
    WindowGeometry geometry;
};

class FakePlatform : public Platform {
public:
    std::map<std::string, FakeWindow, std::less<>> windows;
    std::vector<std::string> calls;  // "show main", "hide main", ...
    std::string engine_agent =
        "Mozilla/5.0 (X11; Ubuntu; Linux x86_64) AppleWebKit/605.1.15 (KHTML, like Gecko) "
        "Version/18.0 Safari/605.1.15";
    bool fail_build = false;
    std::vector<Rect> monitors = {{0, 0, 1920, 1200}};
    std::string titlebar_action = "toggle-maximize";
    // GTK's own default decoration layout.
    std::string layout_setting = "menu:minimize,maximize,close";
    bool installed = true;
    // Whether a notification reaches the desktop (false: no session bus); one that does not is
    // not recorded.
    bool notifications_reach_desktop = true;
    // Whether the desktop lacks an app for every link handed to it.
    bool no_handlers = false;
    // Whether a panel shows status icons (a watcher with a host on the bus).
    bool status_icon_host = false;
    // Printing is over at once, with print_error; with hold_prints it is over only when the
    // test calls the callback kept in held_prints.
    std::optional<std::string> print_error;
    bool hold_prints = false;
    std::vector<std::function<void(std::optional<std::string>)>> held_prints;
    struct Notification {
        std::string id, title, body;
        std::vector<NotificationButton> buttons;
    };
    std::vector<Notification> notifications;
    std::vector<std::optional<std::int64_t>> badges;
    std::vector<std::string> opened;
    std::vector<std::string> warnings;
    std::vector<StatusIcon> status_icons;  // every icon handed over, the one showing last
    int quits = 0;
    std::optional<std::filesystem::path> downloads_directory;
    std::vector<std::filesystem::path> recent_files;
    std::vector<std::optional<double>> progress;  // each change of the launcher's progress
    struct Asked {
        std::string label;
        Question question;
        std::function<void(std::optional<bool>)> answer;
    };
    std::vector<Asked> questions;  // answered by the test through `answer`
    // Files the platform reads, writes and removes, by path; a path in unwritable fails to be
    // written or removed, as a read-only folder would.
    std::map<std::filesystem::path, std::string> files;
    std::set<std::filesystem::path> unwritable;
    std::optional<std::filesystem::path> autostart_directory = "/home/user/.config/autostart";
    struct LoginStartRequest {
        bool on;
        std::vector<std::string> command_line;
    };
    std::vector<LoginStartRequest> login_start_requests;  // what the portal was asked

    // The fake clock: time since the fake began, which now() reports too.
    std::chrono::milliseconds clock{0};
    // The due time is absolute on the fake clock, not a delay, so advancing the clock never has to
    // touch waiting timers.
    struct Timer {
        std::chrono::milliseconds due;
        std::function<void()> task;
    };
    std::vector<Timer> timers;

    // Runs what falls due up to and including the new time, earliest first. With timers at 100 and
    // 300 ms, advancing from 0 by 250 runs the first at 100 and stops at 250. If that first task
    // asks for another 100 ms, the new timer runs at 200 within the same call.
    void advance(std::chrono::milliseconds by) {
        const auto until = clock + by;
        for (;;) {
            // The list is kept in order of asking, and a task may have added to it, so the
            // earliest is searched afresh each time. Of equal due times the first is found, so
            // those run in the order they were set.
            auto next =
                std::min_element(timers.begin(), timers.end(),
                                 [](const Timer& a, const Timer& b) { return a.due < b.due; });
            if (next == timers.end() || next->due > until) break;
            // The clock stands at the due time while the task runs, so that now() and any timer
            // the task sets count from there and not from the end of the advance.
            clock = next->due;
            // The task is moved out and its timer erased before it runs: it may call after(),
            // which can reallocate the vector and leave the iterator dangling. Each timer thus
            // fires once. A task that keeps setting itself again with no delay would never let the
            // loop end.
            auto task = std::move(next->task);
            timers.erase(next);
            task();
        }
        clock = until;
    }

    // A window built with default options, as if the core had built it.
    FakeWindow& add_window(std::string_view label) {
        WindowOptions options;
        options.label = label;
        std::string error;
        build_window(options, error);
        // Relies on fail_build being off, since a refused build stores no window to dereference.
        // The build appears in calls like one made by the core.
        return *window(label);
    }

    // Null for an unknown label; the methods that look a window up rely on this to ignore the
    // request or answer nothing.
    FakeWindow* window(std::string_view label) {
        auto it = windows.find(label);
        return it == windows.end() ? nullptr : &it->second;
    }

    // Windows
    bool build_window(const WindowOptions& options, std::string& error) override {
        calls.push_back("build " + options.label);
        if (fail_build) {
            error = "no display";
            return false;
        }
        FakeWindow& w = windows[options.label];
        w.options = options;
        w.visible = options.visible;
        w.title = options.title;
        w.geometry = {options.inner_size, options.position, options.maximized};
        return true;
    }
    bool has_window(std::string_view label) override { return window(label) != nullptr; }
    std::vector<std::string> window_labels() override {
        std::vector<std::string> labels;
        for (const auto& [label, w] : windows) labels.push_back(label);
        return labels;
    }
    void show_window(std::string_view label) override {
        apply("show", label, [](FakeWindow& w) { w.visible = true; });
    }
    void hide_window(std::string_view label) override {
        apply("hide", label, [](FakeWindow& w) {
            w.visible = false;
            w.focused = false;
        });
    }
    // One window has the focus at a time, as on a desktop.
    void focus_window(std::string_view label) override {
        for (auto& [other, w] : windows) w.focused = w.focused && other == label;
        apply("focus", label, [](FakeWindow& w) { w.focused = true; });
    }
    void unminimize_window(std::string_view label) override {
        apply("unminimize", label, [](FakeWindow& w) { w.minimized = false; });
    }
    std::optional<bool> is_minimized(std::string_view label) override {
        auto* w = window(label);
        if (w == nullptr || !w->minimize_known) return std::nullopt;
        return w->visible && w->minimized;
    }
    void remap_window(std::string_view label) override {
        apply("remap", label, [](FakeWindow& w) { ++w.remaps; });
    }
    std::optional<bool> is_fullscreen(std::string_view label) override {
        auto* w = window(label);
        return w ? w->fullscreen : std::nullopt;
    }
    void set_fullscreen(std::string_view label, bool on) override {
        apply(on ? "fullscreen" : "unfullscreen", label,
              [on](FakeWindow& w) { w.fullscreen = on; });
    }
    void set_window_title(std::string_view label, std::string_view title) override {
        apply("title", label, [&](FakeWindow& w) { w.title = title; });
    }
    void show_site_strip(std::string_view label, const std::optional<SiteStrip>& strip) override {
        apply(strip ? "show-site-strip" : "hide-site-strip", label,
              [&](FakeWindow& w) { w.site_strip = strip; });
    }
    bool has_trusted_certificate(std::string_view label) override {
        auto* w = window(label);
        return w != nullptr && w->trusted_certificate;
    }
    void set_window_controls_visible(std::string_view label, bool visible) override {
        apply(visible ? "show-controls" : "hide-controls", label,
              [visible](FakeWindow& w) { w.controls_visible = visible; });
    }
    void lower_window(std::string_view label) override {
        apply("lower", label, [](FakeWindow& w) { ++w.lowered; });
    }
    void open_menus(std::string_view label) override {
        apply("open-menus", label, [](FakeWindow& w) { ++w.menus_opened; });
    }
    void set_window_controls_layout(std::string_view label, const ControlsLayout& layout) override {
        apply("layout-controls", label, [&layout](FakeWindow& w) { w.options.controls = layout; });
    }
    std::optional<WindowGeometry> window_geometry(std::string_view label) override {
        auto* w = window(label);
        return w ? std::optional(w->geometry) : std::nullopt;
    }
    void minimize_window(std::string_view label) override {
        apply("minimize", label, [](FakeWindow& w) { w.minimized = true; });
    }
    std::optional<bool> is_maximized(std::string_view label) override {
        auto* w = window(label);
        return w ? std::optional(w->maximized) : std::nullopt;
    }
    void set_maximized(std::string_view label, bool on) override {
        apply(on ? "maximize" : "unmaximize", label, [on](FakeWindow& w) { w.maximized = on; });
    }
    void begin_window_move(std::string_view label) override {
        apply("move", label, [](FakeWindow& w) { ++w.moves_begun; });
    }
    std::optional<bool> is_window_focused(std::string_view label) override {
        auto* w = window(label);
        if (w == nullptr || w->focus_query_fails) return std::nullopt;
        return w->focused;
    }
    std::vector<Rect> work_areas() override { return monitors; }

    // Web views
    void navigate(std::string_view label, std::string_view url) override {
        apply("navigate", label, [&](FakeWindow& w) { w.navigations.emplace_back(url); });
    }
    void set_page_zoom(std::string_view label, double factor) override {
        apply("zoom", label, [&](FakeWindow& w) { w.zoom = factor; });
    }
    void evaluate_script(std::string_view label, std::string_view script) override {
        apply("script", label, [&](FakeWindow& w) { w.scripts.emplace_back(script); });
    }
    void reload(std::string_view label) override {
        apply("reload", label, [](FakeWindow& w) { ++w.reloads; });
    }
    void show_find_bar(std::string_view label) override {
        apply("find", label, [](FakeWindow& w) { w.finds.emplace_back("bar"); });
    }
    void find_match(std::string_view label, bool backwards) override {
        const char* step = backwards ? "previous" : "next";
        apply(backwards ? "find-previous" : "find-next", label,
              [&](FakeWindow& w) { w.finds.emplace_back(step); });
    }
    void leave_page(std::string_view label, const std::function<bool(std::string_view)>& keep,
                    std::string_view fallback) override {
        apply("leave", label, [&](FakeWindow& w) {
            const auto entry = std::ranges::find_if(w.back_list, keep);
            w.left_for.push_back(entry != w.back_list.end() ? "back to " + *entry
                                                            : "load " + std::string(fallback));
        });
    }
    std::string engine_user_agent() override { return engine_agent; }

    // The main loop, its clock and the process
    void after(std::chrono::milliseconds delay, std::function<void()> task) override {
        timers.push_back({clock + delay, std::move(task)});
    }
    std::chrono::steady_clock::time_point now() override {
        return std::chrono::steady_clock::time_point{} + clock;
    }
    void quit() override {
        calls.emplace_back("quit");
        ++quits;
    }
    void warn(std::string_view message) override { warnings.emplace_back(message); }
    void release_free_memory() override { calls.emplace_back("release memory"); }

    // Files
    std::optional<std::string> read_file(const std::filesystem::path& file) override {
        const auto found = files.find(file);
        if (found == files.end()) return std::nullopt;
        return found->second;
    }
    bool write_file(const std::filesystem::path& file, std::string_view contents) override {
        calls.push_back("write " + file.string());
        if (unwritable.contains(file)) return false;
        files[file] = std::string(contents);
        return true;
    }
    bool remove_file(const std::filesystem::path& file) override {
        calls.push_back("remove " + file.string());
        if (unwritable.contains(file)) return !files.contains(file);
        files.erase(file);
        return true;
    }
    std::optional<std::filesystem::path> downloads_dir() override { return downloads_directory; }
    void add_recent_file(const std::filesystem::path& file) override {
        recent_files.push_back(file);
    }

    // Desktop services
    bool is_installed_app() override { return installed; }
    bool post_notification(std::string_view id, std::string_view title, std::string_view body,
                           const std::vector<NotificationButton>& buttons) override {
        if (!notifications_reach_desktop) return false;
        notifications.push_back({std::string(id), std::string(title), std::string(body), buttons});
        return true;
    }
    void set_launcher_badge(std::optional<std::int64_t> count) override { badges.push_back(count); }
    void set_launcher_progress(std::optional<double> value) override { progress.push_back(value); }
    void set_status_icon(const StatusIcon& icon) override { status_icons.push_back(icon); }
    bool has_status_icon_host() override { return status_icon_host; }
    void open_external(std::string_view url, std::function<void(bool)> done) override {
        opened.emplace_back(url);
        done(!no_handlers);
    }
    std::optional<std::filesystem::path> autostart_dir() override { return autostart_directory; }
    void request_login_start(bool on, const std::vector<std::string>& command_line) override {
        calls.push_back(on ? "login start on" : "login start off");
        login_start_requests.push_back({on, command_line});
    }

    // Dialogs
    void ask_user(std::string_view label, const Question& question,
                  std::function<void(std::optional<bool>)> answer) override {
        questions.push_back({std::string(label), question, std::move(answer)});
    }
    void print_page(std::string_view label,
                    std::function<void(std::optional<std::string>)> done) override {
        apply("print", label, [](FakeWindow& w) { ++w.printed; });
        if (window(label) == nullptr) return done("no such window");
        if (hold_prints) {
            held_prints.push_back(std::move(done));
        } else {
            done(print_error);
        }
    }

    // The desktop's settings
    std::string titlebar_double_click_action() override { return titlebar_action; }
    std::string decoration_layout() override { return layout_setting; }

private:
    template <typename F>
    void apply(const char* what, std::string_view label, F change) {
        // The request is logged before the window is looked up, so one for an unknown label still
        // appears in calls but changes nothing. The change runs at once, within the call.
        calls.push_back(std::string(what) + " " + std::string(label));
        if (auto* w = window(label)) change(*w);
    }
};

}  // namespace tallowmere::testing
