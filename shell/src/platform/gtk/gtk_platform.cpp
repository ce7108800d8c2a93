#include "platform/gtk/gtk_platform.h"

#include <malloc.h>

#include <algorithm>
#include <utility>

#include "commands/native_commands.h"
#include "platform/gtk/app_folders.h"
#include "platform/gtk/app_scheme.h"
#include "platform/gtk/desktop/appearance.h"
#include "platform/gtk/desktop/desktop_environment.h"
#include "platform/gtk/desktop/login_start.h"
#include "platform/gtk/desktop/notifications.h"
#include "platform/gtk/files.h"
#include "platform/gtk/menus/menus.h"
#include "platform/gtk/network_session.h"
#include "platform/gtk/pages/command_channel.h"
#include "platform/gtk/pages/downloads.h"
#include "platform/gtk/pages/printing.h"
#include "platform/gtk/pages/question_dialog.h"
#include "platform/gtk/windows/activation.h"
#include "platform/gtk/windows/find_bar.h"
#include "platform/gtk/windows/position_memory.h"
#include "platform/gtk/windows/site_strip.h"
#include "platform/gtk/windows/spell_checking.h"
#include "platform/gtk/windows/window_construction.h"
#include "platform/gtk/windows/window_controls.h"
#include "platform/gtk/windows/window_position.h"

namespace tallowmere::gtk {

namespace {

using Task = std::function<void()>;

gboolean run_task_once(gpointer data) {
    (*static_cast<Task*>(data))();
    return G_SOURCE_REMOVE;
}

void delete_task(gpointer data) {
    delete static_cast<Task*>(data);
}

void on_surface_moved(GdkSurface* surface, gpointer data) {
    static_cast<GtkPlatform*>(data)->window_moved(surface);
}

gboolean enable_spell_checking_once(gpointer context) {
    enable_spell_checking(WEBKIT_WEB_CONTEXT(context));
    return G_SOURCE_REMOVE;
}

void on_window_destroyed(GtkWidget* window, gpointer data) {
    static_cast<GtkPlatform*>(data)->forget_window(GTK_WINDOW(window));
}

void on_download_started(WebKitNetworkSession*, WebKitDownload* download, gpointer data) {
    follow_download(*static_cast<App*>(data), download);
}

}  // namespace

GtkPlatform::GtkPlatform(GtkApplication* application, bool gpu_compositing)
    : application_(application), gpu_compositing_(gpu_compositing) {}

GtkPlatform::~GtkPlatform() {
    close_all_windows();
    if (window_controls_style_ != nullptr) {
        gtk_style_context_remove_provider_for_display(gdk_display_get_default(),
                                                      GTK_STYLE_PROVIDER(window_controls_style_));
        g_object_unref(window_controls_style_);
    }
    g_clear_object(&menus_);
    g_clear_object(&web_context_);
    g_clear_object(&network_session_);
}

void GtkPlatform::start() {
    network_session_ = create_network_session();
    g_signal_connect(network_session_, "download-started", G_CALLBACK(on_download_started), app_);
    web_context_ = webkit_web_context_new();
    register_app_scheme(web_context_);
    // One site's pages, not a browser's many: smaller memory caches and fewer pages kept for
    // going back, with the disk cache that keeps start-up fast.
    webkit_web_context_set_cache_model(web_context_, WEBKIT_CACHE_MODEL_DOCUMENT_BROWSER);
    // The dictionaries take a while to load and only fields need them: they load once the
    // first window is up and its first page asked for.
    g_idle_add_full(G_PRIORITY_DEFAULT_IDLE, enable_spell_checking_once, g_object_ref(web_context_),
                    g_object_unref);
    GdkDisplay* display = gdk_display_get_default();
    window_controls_style_ = install_window_controls_style(display);
    follow_decoration_layout(*app_);
    watch_window_moves(display, on_surface_moved, this);
    GDBusConnection* session_bus = g_application_get_dbus_connection(G_APPLICATION(application_));
    follow_desktop_appearance(session_bus);
    launcher_entry_.attach(session_bus);
    status_notifier_.attach(session_bus, *app_);
    add_notification_action(application_, *app_);
    add_open_at_login_action(application_, *app_);
    menus_ = install_menus(application_, *app_);
}

void GtkPlatform::close_all_windows() {
    auto windows = std::move(windows_);
    windows_.clear();
    for (auto& [label, handle] : windows) {
        release(*handle);
        gtk_window_destroy(handle->window);
    }
}

void GtkPlatform::forget_window(GtkWindow* window) {
    auto found = std::find_if(windows_.begin(), windows_.end(), [window](const auto& entry) {
        return entry.second->window == window;
    });
    if (found == windows_.end()) return;
    release(*found->second);
    windows_.erase(found);
}

WindowHandle* GtkPlatform::find(std::string_view label) {
    auto found = windows_.find(label);
    return found == windows_.end() ? nullptr : found->second.get();
}

void GtkPlatform::release(WindowHandle& handle) {
    stop_following_moves(handle);
    g_signal_handlers_disconnect_by_data(handle.window, &handle);
    g_signal_handlers_disconnect_by_data(handle.web_view, &handle);
    g_signal_handlers_disconnect_by_data(webkit_web_view_get_find_controller(handle.web_view),
                                         &handle);
    disconnect_command_channel(handle);
    g_clear_object(&handle.web_view);
}

bool GtkPlatform::build_window(const WindowOptions& options, std::string& error) {
    if (web_context_ == nullptr || app_ == nullptr) {
        error = "the GTK platform is not running";
        return false;
    }
    if (windows_.contains(options.label)) {
        error = "a window labelled \"" + options.label + "\" already exists";
        return false;
    }

    WindowHandle* sharing = find(options.share_process_with);
    const WebEngine engine{web_context_, network_session_, gpu_compositing_,
                           sharing != nullptr ? sharing->web_view : nullptr};
    auto handle = construct_window(options, {application_, engine, menus_});
    handle->app = app_;
    WindowHandle& added = *windows_.emplace(options.label, std::move(handle)).first->second;
    start_window(added, options);
    // After the window's own handlers, so that they still find the handle.
    g_signal_connect(added.window, "destroy", G_CALLBACK(on_window_destroyed), this);
    return true;
}

bool GtkPlatform::has_window(std::string_view label) {
    return find(label) != nullptr;
}

std::vector<std::string> GtkPlatform::window_labels() {
    std::vector<std::string> labels;
    labels.reserve(windows_.size());
    for (const auto& entry : windows_) labels.push_back(entry.first);
    return labels;
}

void GtkPlatform::show_window(std::string_view label) {
    auto* handle = find(label);
    if (handle == nullptr) return;
    restore_hidden_state(*handle);
    gtk_widget_set_visible(GTK_WIDGET(handle->window), TRUE);
}

void GtkPlatform::hide_window(std::string_view label) {
    auto* handle = find(label);
    if (handle == nullptr) return;
    remember_before_hiding(*handle);
    gtk_widget_set_visible(GTK_WIDGET(handle->window), FALSE);
}

void GtkPlatform::focus_window(std::string_view label) {
    auto* handle = find(label);
    if (handle == nullptr) return;
    restore_hidden_state(*handle);
    present_window(handle->window);
}

void GtkPlatform::unminimize_window(std::string_view label) {
    auto* handle = find(label);
    if (handle == nullptr) return;
    // Also forgets the minimize GTK would otherwise ask for again when the window maps.
    gtk_window_unminimize(handle->window);
}

std::optional<bool> GtkPlatform::is_minimized(std::string_view label) {
    auto* handle = find(label);
    if (handle == nullptr) return std::nullopt;
    return window_minimized(*handle);
}

void GtkPlatform::remap_window(std::string_view label) {
    if (find(label) == nullptr) return;
    hide_window(label);
    show_window(label);
}

std::optional<bool> GtkPlatform::is_fullscreen(std::string_view label) {
    auto* handle = find(label);
    if (handle == nullptr) return std::nullopt;
    return gtk_window_is_fullscreen(handle->window) != FALSE;
}

void GtkPlatform::set_fullscreen(std::string_view label, bool fullscreen) {
    auto* handle = find(label);
    if (handle == nullptr) return;
    if (fullscreen) {
        gtk_window_fullscreen(handle->window);
    } else {
        gtk_window_unfullscreen(handle->window);
    }
}

void GtkPlatform::set_window_title(std::string_view label, std::string_view title) {
    if (auto* handle = find(label))
        gtk_window_set_title(handle->window, std::string(title).c_str());
}

void GtkPlatform::show_site_strip(std::string_view label, const std::optional<SiteStrip>& strip) {
    if (auto* handle = find(label)) gtk::show_site_strip(*handle, strip);
}

bool GtkPlatform::has_trusted_certificate(std::string_view label) {
    auto* handle = find(label);
    return handle != nullptr && gtk::has_trusted_certificate(handle->web_view);
}

void GtkPlatform::set_window_controls_visible(std::string_view label, bool visible) {
    auto* handle = find(label);
    if (handle != nullptr && handle->window_controls != nullptr) {
        show_window_controls(*handle, visible);
    }
}

void GtkPlatform::set_window_controls_layout(std::string_view label, const ControlsLayout& layout) {
    if (auto* handle = find(label)) lay_out_window_controls(*handle, layout);
}

void GtkPlatform::lower_window(std::string_view label) {
    auto* handle = find(label);
    if (handle == nullptr) return;
    GdkSurface* surface = gtk_native_get_surface(GTK_NATIVE(handle->window));
    if (surface != nullptr && GDK_IS_TOPLEVEL(surface)) gdk_toplevel_lower(GDK_TOPLEVEL(surface));
}

void GtkPlatform::open_menus(std::string_view label) {
    if (auto* handle = find(label)) {
        gtk_widget_activate_action(GTK_WIDGET(handle->window), "win.open-menu", nullptr);
    }
}

void GtkPlatform::minimize_window(std::string_view label) {
    if (auto* handle = find(label)) gtk::minimize_window(*handle);
}

std::optional<bool> GtkPlatform::is_maximized(std::string_view label) {
    auto* handle = find(label);
    if (handle == nullptr) return std::nullopt;
    return gtk_window_is_maximized(handle->window) != FALSE;
}

void GtkPlatform::set_maximized(std::string_view label, bool maximized) {
    auto* handle = find(label);
    if (handle == nullptr) return;
    if (maximized) {
        gtk_window_maximize(handle->window);
    } else {
        gtk_window_unmaximize(handle->window);
    }
}

void GtkPlatform::begin_window_move(std::string_view label) {
    if (auto* handle = find(label)) begin_pointer_move(handle->window);
}

std::optional<bool> GtkPlatform::is_window_focused(std::string_view label) {
    auto* handle = find(label);
    if (handle == nullptr) return std::nullopt;
    return gtk_window_is_active(handle->window) != FALSE;
}

std::optional<WindowGeometry> GtkPlatform::window_geometry(std::string_view label) {
    auto* handle = find(label);
    if (handle == nullptr) return std::nullopt;
    return normal_geometry(*handle);
}

void GtkPlatform::window_moved(GdkSurface* surface) {
    for (auto& [label, handle] : windows_) {
        if (gtk_native_get_surface(GTK_NATIVE(handle->window)) != surface) continue;
        follow_move(*handle);
        return;
    }
}

void GtkPlatform::navigate(std::string_view label, std::string_view url) {
    if (auto* handle = find(label))
        webkit_web_view_load_uri(handle->web_view, std::string(url).c_str());
}

void GtkPlatform::set_page_zoom(std::string_view label, double factor) {
    if (auto* handle = find(label)) webkit_web_view_set_zoom_level(handle->web_view, factor);
}

void GtkPlatform::evaluate_script(std::string_view label, std::string_view script) {
    auto* handle = find(label);
    if (handle == nullptr) return;
    webkit_web_view_evaluate_javascript(handle->web_view, script.data(),
                                        static_cast<gssize>(script.size()), nullptr, nullptr,
                                        nullptr, nullptr, nullptr);
}

void GtkPlatform::print_page(std::string_view label,
                             std::function<void(std::optional<std::string> error)> done) {
    auto* handle = find(label);
    if (handle == nullptr) return done(std::string(print_window_gone_text));
    print_web_view(handle->web_view, handle->window, std::move(done));
}

void GtkPlatform::reload(std::string_view label) {
    if (auto* handle = find(label)) webkit_web_view_reload(handle->web_view);
}

void GtkPlatform::show_find_bar(std::string_view label) {
    if (auto* handle = find(label)) gtk::show_find_bar(*handle);
}

void GtkPlatform::find_match(std::string_view label, bool backwards) {
    if (auto* handle = find(label)) gtk::find_match(*handle, backwards);
}

// The web view's own back list, which the page's scripts cannot reach: index -1 is the entry
// before the current one, and older ones follow.
void GtkPlatform::leave_page(std::string_view label,
                             const std::function<bool(std::string_view)>& keep,
                             std::string_view fallback) {
    auto* handle = find(label);
    if (handle == nullptr) return;
    WebKitBackForwardList* list = webkit_web_view_get_back_forward_list(handle->web_view);
    GList* back_list = webkit_back_forward_list_get_back_list(list);
    const auto back = static_cast<int>(g_list_length(back_list));
    g_list_free(back_list);
    for (int index = -1; index >= -back; --index) {
        WebKitBackForwardListItem* item = webkit_back_forward_list_get_nth_item(list, index);
        const char* uri = item != nullptr ? webkit_back_forward_list_item_get_uri(item) : nullptr;
        if (uri != nullptr && keep(uri)) {
            webkit_web_view_go_to_back_forward_list_item(handle->web_view, item);
            return;
        }
    }
    webkit_web_view_load_uri(handle->web_view, std::string(fallback).c_str());
}

void GtkPlatform::after(std::chrono::milliseconds delay, std::function<void()> task) {
    auto interval = static_cast<guint>(std::max<std::chrono::milliseconds::rep>(0, delay.count()));
    g_timeout_add_full(G_PRIORITY_DEFAULT, interval, run_task_once, new Task(std::move(task)),
                       delete_task);
}

void GtkPlatform::open_external(std::string_view url, std::function<void(bool opened)> done) {
    launch_default_handler(std::string(url), std::move(done));
}

std::string GtkPlatform::titlebar_double_click_action() {
    return titlebar_double_click_setting();
}

std::string GtkPlatform::decoration_layout() {
    return decoration_layout_setting();
}

bool GtkPlatform::is_installed_app() {
    return desktop_knows_app();
}

bool GtkPlatform::post_notification(std::string_view id, std::string_view title,
                                    std::string_view body,
                                    const std::vector<NotificationButton>& buttons) {
    return send_notification(application_, notification_server_, std::string(id),
                             std::string(title), std::string(body), buttons);
}

void GtkPlatform::set_launcher_badge(std::optional<std::int64_t> count) {
    launcher_entry_.set_count(count);
}

void GtkPlatform::warn(std::string_view message) {
    g_printerr("%.*s\n", static_cast<int>(message.size()), message.data());
}

std::vector<Rect> GtkPlatform::work_areas() {
    GdkDisplay* display = gdk_display_get_default();
    if (display == nullptr) return {};
    return monitor_work_areas(display);
}

void GtkPlatform::set_status_icon(const StatusIcon& icon) {
    status_notifier_.show(icon);
}

bool GtkPlatform::has_status_icon_host() {
    return status_notifier_.has_host();
}

void GtkPlatform::quit() {
    g_application_quit(G_APPLICATION(application_));
}

// glibc keeps freed memory in the heap's arenas for later allocations; trimming returns the
// free pages of every arena to the system.
void GtkPlatform::release_free_memory() {
    malloc_trim(0);
}

std::optional<std::filesystem::path> GtkPlatform::downloads_dir() {
    return downloads_folder();
}

void GtkPlatform::add_recent_file(const std::filesystem::path& file) {
    add_to_recent_files(file);
}

void GtkPlatform::set_launcher_progress(std::optional<double> progress) {
    launcher_entry_.set_progress(progress);
}

void GtkPlatform::ask_user(std::string_view label, const Question& question,
                           std::function<void(std::optional<bool>)> answer) {
    auto* handle = find(label);
    show_question(handle != nullptr ? handle->window : nullptr, question, std::move(answer));
}

std::optional<std::string> GtkPlatform::read_file(const std::filesystem::path& file) {
    return read_text_file(file);
}

bool GtkPlatform::write_file(const std::filesystem::path& file, std::string_view contents) {
    return replace_text_file(file, contents);
}

bool GtkPlatform::remove_file(const std::filesystem::path& file) {
    return remove_text_file(file);
}

std::optional<std::filesystem::path> GtkPlatform::autostart_dir() {
    return autostart_folder();
}

void GtkPlatform::request_login_start(bool on, const std::vector<std::string>& command_line) {
    request_background(G_APPLICATION(application_), on, command_line);
}

std::string GtkPlatform::engine_user_agent() {
    WebKitSettings* defaults = webkit_settings_new();
    std::string user_agent = webkit_settings_get_user_agent(defaults);
    g_object_unref(defaults);
    return user_agent;
}

}  // namespace tallowmere::gtk
