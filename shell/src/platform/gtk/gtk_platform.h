// The Platform the shell runs on: GTK4 windows holding WebKitGTK 6.0 web views, the GLib main
// loop, and the user's XDG directories.
#pragma once

#include <webkit/webkit.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/app.h"
#include "app/platform.h"
#include "platform/gtk/desktop/launcher_entry.h"
#include "platform/gtk/desktop/notifications.h"
#include "platform/gtk/desktop/status_notifier.h"
#include "platform/gtk/window_handle.h"

namespace tallowmere::gtk {

class GtkPlatform final : public Platform {
public:
    // gpu_compositing: whether the engine composites pages on the GPU (see rendering.h).
    GtkPlatform(GtkApplication* application, bool gpu_compositing);
    ~GtkPlatform() override;
    GtkPlatform(const GtkPlatform&) = delete;
    GtkPlatform& operator=(const GtkPlatform&) = delete;

    // The App whose handlers the windows' events go to; set once, before any window is built.
    void attach(App& app) { app_ = &app; }
    // Creates the shared network session and web context, and joins the desktop (notification
    // action, launcher entry); runs in the primary instance only, after attach.
    void start();
    // Destroys every window; their events no longer reach the core.
    void close_all_windows();
    // The window has been destroyed: its label is free again.
    void forget_window(GtkWindow* window);

    // Windows
    bool build_window(const WindowOptions& options, std::string& error) override;
    bool has_window(std::string_view label) override;
    std::vector<std::string> window_labels() override;
    void show_window(std::string_view label) override;
    void hide_window(std::string_view label) override;
    void focus_window(std::string_view label) override;
    void unminimize_window(std::string_view label) override;
    std::optional<bool> is_minimized(std::string_view label) override;
    void remap_window(std::string_view label) override;
    std::optional<bool> is_fullscreen(std::string_view label) override;
    void set_fullscreen(std::string_view label, bool fullscreen) override;
    void set_window_title(std::string_view label, std::string_view title) override;
    void show_site_strip(std::string_view label, const std::optional<SiteStrip>& strip) override;
    bool has_trusted_certificate(std::string_view label) override;
    void set_window_controls_visible(std::string_view label, bool visible) override;
    void set_window_controls_layout(std::string_view label, const ControlsLayout& layout) override;
    void lower_window(std::string_view label) override;
    void open_menus(std::string_view label) override;
    std::optional<WindowGeometry> window_geometry(std::string_view label) override;
    void minimize_window(std::string_view label) override;
    std::optional<bool> is_maximized(std::string_view label) override;
    void set_maximized(std::string_view label, bool maximized) override;
    void begin_window_move(std::string_view label) override;
    std::optional<bool> is_window_focused(std::string_view label) override;
    std::vector<Rect> work_areas() override;

    // Web views
    void navigate(std::string_view label, std::string_view url) override;
    void set_page_zoom(std::string_view label, double factor) override;
    void evaluate_script(std::string_view label, std::string_view script) override;
    void reload(std::string_view label) override;
    void show_find_bar(std::string_view label) override;
    void find_match(std::string_view label, bool backwards) override;
    void leave_page(std::string_view label, const std::function<bool(std::string_view)>& keep,
                    std::string_view fallback) override;
    std::string engine_user_agent() override;

    // The main loop, its clock and the process
    void after(std::chrono::milliseconds delay, std::function<void()> task) override;
    std::chrono::steady_clock::time_point now() override {
        return std::chrono::steady_clock::now();
    }
    void quit() override;
    void warn(std::string_view message) override;
    void release_free_memory() override;

    // Files
    std::optional<std::string> read_file(const std::filesystem::path& file) override;
    bool write_file(const std::filesystem::path& file, std::string_view contents) override;
    bool remove_file(const std::filesystem::path& file) override;
    std::optional<std::filesystem::path> downloads_dir() override;
    void add_recent_file(const std::filesystem::path& file) override;

    // Desktop services
    bool is_installed_app() override;
    bool post_notification(std::string_view id, std::string_view title, std::string_view body,
                           const std::vector<NotificationButton>& buttons) override;
    void set_launcher_badge(std::optional<std::int64_t> count) override;
    void set_launcher_progress(std::optional<double> progress) override;
    void set_status_icon(const StatusIcon& icon) override;
    bool has_status_icon_host() override;
    void open_external(std::string_view url, std::function<void(bool opened)> done) override;
    std::optional<std::filesystem::path> autostart_dir() override;
    void request_login_start(bool on, const std::vector<std::string>& command_line) override;

    // Dialogs
    void ask_user(std::string_view label, const Question& question,
                  std::function<void(std::optional<bool>)> answer) override;
    void print_page(std::string_view label,
                    std::function<void(std::optional<std::string> error)> done) override;

    // The desktop's settings
    std::string titlebar_double_click_action() override;
    std::string decoration_layout() override;

    // The window manager moved or resized one of the windows (X11).
    void window_moved(GdkSurface* surface);

private:
    WindowHandle* find(std::string_view label);
    void release(WindowHandle& handle);

    GtkApplication* application_;
    App* app_ = nullptr;
    WebKitNetworkSession* network_session_ = nullptr;
    WebKitWebContext* web_context_ = nullptr;
    bool gpu_compositing_;
    GtkCssProvider* window_controls_style_ = nullptr;
    GMenuModel* menus_ = nullptr;
    std::map<std::string, std::unique_ptr<WindowHandle>, std::less<>> windows_;
    LauncherEntry launcher_entry_;
    StatusNotifier status_notifier_;
    NotificationServer notification_server_;
};

}  // namespace tallowmere::gtk
